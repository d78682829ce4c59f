#include "phishing/url/ProxyUrlParser.h"

#include "base/diagnostics/ExecutionTimeTrace.h"
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "phishing/url/ProxyPatternMgr.h"
#include "phishing/url/UrlUtilities.h"

#include <algorithm>

namespace hexpane {
namespace {

constexpr size_t kNotFound = std::wstring_view::npos;

// A part of the query as the server reads it; left as written when it does not decode.
std::wstring Decoded(std::wstring_view written)
{
    if (written.find(L'%') == kNotFound)
        return std::wstring(written);
    return UnescapeUrl(written).value_or(std::wstring(written));
}

// The decoded value of the first parameter of that name, in any case: the stored name has lost its own. Empty when
// there is none. The fragment is not sent.
std::wstring TargetInQuery(std::wstring_view receivedUrl, std::wstring_view name)
{
    const size_t start = receivedUrl.find_first_of(L"?#");
    if (start == kNotFound || receivedUrl[start] != L'?')
        return {};
    std::wstring_view query = receivedUrl.substr(start + 1);
    query = query.substr(0, query.find(L'#'));

    while (!query.empty()) {
        const std::wstring_view parameter = query.substr(0, query.find(L'&'));
        query.remove_prefix(std::min(parameter.size() + 1, query.size()));
        const size_t equals = parameter.find(L'=');
        // A decoded name is never longer than the written one.
        if (equals == kNotFound || equals < name.size() ||
            !StringUtilities::EqualsNoCase(Decoded(parameter.substr(0, equals)), name))
            continue;
        return Decoded(parameter.substr(equals + 1));
    }
    return {};
}

std::wstring WithScheme(std::wstring_view target)
{
    for (const std::wstring_view start : {L"http/", L"https/"}) {
        if (target.starts_with(start))
            return std::wstring(target).insert(start.size() - 1, L":/");
    }
    return std::wstring(IsHttpUrl(target) ? L"" : L"http://").append(target);
}

} // namespace

bool ProxyUrlParser::parse(std::wstring_view url, std::wstring_view receivedUrl, const ProxyPatternMgr& patterns)
{
    const CExecutionTimeTrace timing(L"ProxyUrlParser::parse");
    m_targetUrl.clear();
    m_offset = patterns.Match(url, m_paramName, m_completeScheme, m_skipToSlash);
    if (m_offset == 0)
        return false;

    if (!m_paramName.empty())
        m_targetUrl = TargetInQuery(receivedUrl, m_paramName);
    if (m_targetUrl.empty())
        m_targetUrl = TargetInPath(url);
    return !m_targetUrl.empty();
}

std::wstring ProxyUrlParser::TargetInPath(std::wstring_view url) const
{
    std::wstring_view rest = url.substr(m_offset);
    if (m_skipToSlash) {
        const size_t slash = rest.find(L'/');
        rest = slash == kNotFound ? L"" : rest.substr(slash + 1);
    }
    return m_completeScheme && !rest.empty() ? WithScheme(rest) : std::wstring(rest);
}

} // namespace hexpane
