/*
 * Answers questions about search engines, result pages and the report server, with m_lock held
 * from the check for loaded data until the answer is copied out. Engines and rules are loaded
 * together by LoadSearchConfig. The report server's address is cached separately, and
 * ClearSearchConfig does not touch it. A URL is matched in two steps: a rule gives the name of an
 * engine, and the name gives its entry.
 */
#include "ratings/search/SearchConfig.h"

#include "base/diagnostics/Trace.h"
#include "base/platform/Bstr.h"
#include "base/text/StringUtilities.h"
#include "frame/OutParameter.h"
#include "ratings/search/vxSettingsKDX.h"

namespace hexpane {
namespace {

constexpr wchar_t kConfigKey[] = LR"(Quillo\Config)";
constexpr wchar_t kReportServerValue[] = L"ReportServer";

HRESULT Open(vxSettingsKDX& store)
{
    const HRESULT result = store.Init();
    if (FAILED(result))
        Trace(Severity::Error, L"Cannot open the settings data: {}", Hex(result));
    return result;
}

// Such as "Quillo\Config-DE"; empty when Windows does not know the user's country.
std::wstring RegionalConfigKey()
{
    const GEOID nation = GetUserGeoID(GEOCLASS_NATION);
    wchar_t country[3] = {};
    if (nation == GEOID_NOT_AVAILABLE ||
        !GetGeoInfoW(nation, GEO_ISO2, country, ARRAYSIZE(country), GetUserDefaultUILanguage()))
        return {};
    return std::wstring(kConfigKey) + L'-' + country;
}

std::wstring Trimmed(std::wstring_view text)
{
    while (!text.empty() && IsWhitespace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhitespace(text.back()))
        text.remove_suffix(1);
    return std::wstring(text);
}

std::wstring ReadReportServerUrl(const vxSettingsKDX& store)
{
    std::wstring url;
    const std::wstring regionalKey = RegionalConfigKey();
    // For a user in Germany, Quillo\Config-DE is asked first; if it has no address or an empty
    // one, Quillo\Config decides. If that cannot be read either, url is still empty.
    if (!regionalKey.empty() && IsPresent(store.ReadValue(regionalKey.c_str(), kReportServerValue, url)) &&
        !url.empty())
        return url;

    if (const HRESULT result = store.ReadValue(kConfigKey, kReportServerValue, url); !IsPresent(result))
        Trace(Severity::Error, L"Cannot read {} of {}: {}", kReportServerValue, kConfigKey, Hex(result));
    return url;
}

} // namespace

// As long as there is no engine, every call reads again.
void SearchConfig::LoadSearchConfig()
{
    if (!m_engines.empty())
        return;
    vxSettingsKDX store;
    if (FAILED(Open(store)))
        return;

    SearchEngines engines;
    std::vector<SearchUrlRule> rules;
    // S_FALSE, for no engines, is a success code too, hence the comparison with S_OK. The result
    // of LoadURLs is ignored, since engines can be found by name or host without rules.
    if (CAnnotationDataImpl::LoadSearchSettings(store, engines) == S_OK)
        CAnnotationDataImpl::LoadURLs(store, engines, rules);
    m_engines = std::move(engines);
    m_rules = std::move(rules);
}

void SearchConfig::ClearSearchConfig()
{
    const qzScopedLock lock(m_lock);
    m_engines.clear();
    m_rules.clear();
}

HRESULT SearchConfig::MatchSearchUrl(std::wstring_view url, IAnnotationData** engine)
{
    const qzScopedLock lock(m_lock);
    LoadSearchConfig();

    const std::wstring lowerCaseUrl = StringUtilities::ToLower(url);
    for (const SearchUrlRule& rule : m_rules) {
        // GetSearchEngine takes m_lock again on the same thread, so the lock must allow that. The
        // name points into m_rules and stays valid: a rule that matches implies loaded engines, so
        // the nested LoadSearchConfig returns at once.
        if (const std::wstring* name = rule.Match(lowerCaseUrl))
            return GetSearchEngine(*name, engine);
    }
    return S_FALSE;
}

HRESULT SearchConfig::GetSearchEngine(std::wstring_view name, IAnnotationData** engine)
{
    const qzScopedLock lock(m_lock);
    LoadSearchConfig();

    // The search is exact and the keys are in lower case: "find" is found, "Find" is not.
    const auto entry = m_engines.find(name);
    return entry == m_engines.end() ? E_FAIL : CopyOut(entry->second, engine);
}

HRESULT SearchConfig::MatchUrlList(const wchar_t* hostName, BSTR* engineName)
{
    const qzScopedLock lock(m_lock);
    LoadSearchConfig();

    for (const auto& [name, engine] : m_engines) {
        if (engine->MatchesSubFramePattern(hostName) == S_OK)
            return CopyToBstr(name, engineName);
    }
    return S_FALSE;
}

HRESULT SearchConfig::GetReportServerUrl(BSTR* url)
{
    const qzScopedLock lock(m_lock);
    // The optional tells an address not yet read from an empty one. An empty result is kept as
    // well; only a failed Open is tried again.
    if (!m_reportServerUrl) {
        vxSettingsKDX store;
        if (const HRESULT result = Open(store); FAILED(result))
            return result;
        m_reportServerUrl = Trimmed(ReadReportServerUrl(store));
    }
    return CopyToBstr(*m_reportServerUrl, url);
}

} // namespace hexpane
