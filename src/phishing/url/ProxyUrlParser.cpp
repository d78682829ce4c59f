#include "phishing/url/ProxyUrlParser.h"

#include "base/diagnostics/ExecutionTimeTrace.h"
#include "phishing/url/ProxyPatternMgr.h"
#include "phishing/url/UrlUtilities.h"

namespace hexpane {
namespace {

constexpr size_t kNotFound = std::wstring_view::npos;

// The value of the first parameter of that name; empty when there is none.
std::wstring_view TargetInQuery(std::wstring_view url, std::wstring_view name)
{
    for (size_t mark = url.find_first_of(L"?&", 1); mark != kNotFound; mark = url.find_first_of(L"?&", mark + 1)) {
        const std::wstring_view parameter = url.substr(mark + 1);
        if (parameter.starts_with(name) && parameter.substr(name.size()).starts_with(L'=')) {
            const std::wstring_view value = parameter.substr(name.size() + 1);
            return value.substr(0, value.find(L'&'));
        }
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

bool ProxyUrlParser::parse(std::wstring_view url, const ProxyPatternMgr& patterns)
{
    const CExecutionTimeTrace timing(L"ProxyUrlParser::parse");
    m_targetUrl.clear();
    m_offset = patterns.Match(url, m_paramName, m_completeScheme, m_skipToSlash);
    if (m_offset == 0)
        return false;

    if (!m_paramName.empty())
        m_targetUrl = TargetInQuery(url, m_paramName);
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
