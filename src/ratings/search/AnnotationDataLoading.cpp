// Reads the search configuration from the settings data:
//
//     Quillo\Search\Common\<any>               Default, Content
//     Quillo\Search\Annotation\<engine name>   ScriptFileNameDefault, ScriptFileContent, SubFrameDetectionPattern,
//                                              ParseDelay
//     Quillo\Search\URLs\<any>                 URLStripFront, URLStripBack, ExtraInfo1
//     Quillo\Search\URLs\<any>\List            <middle part of a URL> = <engine name>

#include "base/diagnostics/SlowCallTimer.h"
#include "base/platform/Path.h"
#include "base/text/StringUtilities.h"
#include "ratings/search/AnnotationDataImpl.h"
#include "ratings/search/vxSettingsKDX.h"

namespace hexpane {
namespace {

using StringUtilities::ToLower;

constexpr wchar_t kCommonKey[] = LR"(Quillo\Search\Common)";
constexpr wchar_t kEnginesKey[] = LR"(Quillo\Search\Annotation)";
constexpr wchar_t kRulesKey[] = LR"(Quillo\Search\URLs)";

constexpr uint32_t kSlowLoadMs = 50;

// A value that cannot be read comes back as an empty text, so callers treat missing and empty
// alike.
std::wstring ValueOf(const vxSettingsKDX& store, const std::wstring& path, const wchar_t* name)
{
    std::wstring text;
    if (!IsPresent(store.ReadValue(path.c_str(), name, text)))
        Trace(Severity::Information, L"The settings data has no {} in {}", name, path);
    return text;
}

std::vector<std::wstring> SubkeysOf(const vxSettingsKDX& store, const wchar_t* path)
{
    std::vector<std::wstring> names;
    // A read that fails halfway may have filled part of names, so an empty list is returned
    // instead of that part.
    if (!IsPresent(store.ReadSubkeyNames(path, names)) || names.empty()) {
        Trace(Severity::Warning, L"The settings data has nothing below {}", path);
        return {};
    }
    // Thus no engine gets an empty name. LoadURList relies on this: a list entry without an engine
    // name must not be found among the engines.
    std::erase(names, std::wstring());
    return names;
}

// Content from the settings wins over the file name, and the flag records which of the two the
// text is. "a.js" without content gives {"a.js", false}, to be read later; with the content
// "run();" it gives {"run();", true}, and the name is dropped. If both are empty, CreateEntry
// leaves the script out.
AnnotationScript ChooseScript(std::wstring fileName, std::wstring content)
{
    if (content.empty())
        return {std::move(fileName), false};
    return {std::move(content), true};
}

RefPtr<IAnnotationData> LoadCommonScripts(const vxSettingsKDX& store)
{
    std::vector<AnnotationScript> scripts;
    for (const std::wstring& name : SubkeysOf(store, kCommonKey)) {
        const std::wstring path = JoinPath(kCommonKey, name);
        // The file name decides whether there is a script at all: a subkey with Content but no
        // Default is skipped.
        if (std::wstring fileName = ValueOf(store, path, L"Default"); !fileName.empty())
            scripts.push_back(ChooseScript(std::move(fileName), ValueOf(store, path, L"Content")));
    }

    RefPtr<IAnnotationData> common;
    // The failure is thrown, because a null result already means that there are no common scripts.
    if (!scripts.empty() && FAILED(CAnnotationDataImpl::CreateCommon(std::move(scripts), common.Put())))
        throw std::bad_alloc();
    return common;
}

} // namespace

HRESULT CAnnotationDataImpl::LoadSearchSettings(const vxSettingsKDX& store, SearchEngines& engines)
{
    const auto common = LoadCommonScripts(store);
    const auto names = SubkeysOf(store, kEnginesKey);
    for (const std::wstring& name : names) {
        const std::wstring path = JoinPath(kEnginesKey, name);
        const auto value = [&](const wchar_t* valueName) { return ValueOf(store, path, valueName); };

        // The name is put in lower case to agree with the engine names in the rules; the pattern
        // and the delays keep their case. All entries share the one object with the common
        // scripts.
        Description description{ToLower(name), value(L"SubFrameDetectionPattern"), value(L"ParseDelay"), common};
        AnnotationScript script = ChooseScript(value(L"ScriptFileNameDefault"), value(L"ScriptFileContent"));
        RefPtr<IAnnotationData> entry;
        if (FAILED(CreateEntry(std::move(description), std::move(script), entry.Put())))
            throw std::bad_alloc();
        // Of two subkeys that differ only in case, such as Find and FIND, the first one read
        // stays.
        engines.try_emplace(ToLower(name), std::move(entry));
    }
    return names.empty() ? S_FALSE : S_OK;
}

// Needs the engines that LoadSearchSettings has filled in, since a list entry counts only if its
// engine is known. The order of the subkeys becomes the order in which MatchSearchUrl tries the
// rules.
HRESULT CAnnotationDataImpl::LoadURLs(const vxSettingsKDX& store, const SearchEngines& engines,
                                      std::vector<SearchUrlRule>& rules)
{
    const CSlowCallTimer timer(L"LoadURLs", kSlowLoadMs);
    const auto names = SubkeysOf(store, kRulesKey);
    for (const std::wstring& name : names) {
        const std::wstring path = JoinPath(kRulesKey, name);
        const auto value = [&](const wchar_t* valueName) { return ToLower(ValueOf(store, path, valueName)); };

        SearchUrlRule rule(value(L"URLStripFront"), value(L"URLStripBack"), value(L"ExtraInfo1"));
        // Without a list a rule could match nothing, so it is left out and loading goes on.
        if (SUCCEEDED(LoadURList(store, path, engines, rule)))
            rules.push_back(std::move(rule));
    }
    return names.empty() ? E_FAIL : S_OK;
}

HRESULT CAnnotationDataImpl::LoadURList(const vxSettingsKDX& store, const std::wstring& rulePath,
                                        const SearchEngines& engines, SearchUrlRule& rule)
{
    const CSlowCallTimer timer(L"LoadURList", kSlowLoadMs);
    const std::wstring path = JoinPath(rulePath, L"List");
    std::vector<std::wstring> middleParts;
    if (!IsPresent(store.ReadValueNames(path.c_str(), middleParts)) || middleParts.empty()) {
        Trace(Severity::Warning, L"The settings data has nothing in {}", path);
        return E_FAIL;
    }

    std::erase(middleParts, std::wstring());
    for (const std::wstring& middlePart : middleParts) {
        // The value is looked up under its name as stored, and lower case comes after that:
        // Find.Example = FIND becomes find.example for the engine find.
        std::wstring engineName = ToLower(ValueOf(store, path, middlePart.c_str()));
        // An unknown engine in a rule would make MatchSearchUrl end with the failure of
        // GetSearchEngine instead of trying the next rule.
        if (engines.contains(engineName))
            rule.AddEngine(ToLower(middlePart), std::move(engineName));
        else
            Trace(Severity::Warning, L"{} names the unknown search engine \"{}\"", middlePart, engineName);
    }
    return S_OK;
}

} // namespace hexpane
