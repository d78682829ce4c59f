#include "phishing/url/ProxyUrlParser.h"

#include "base/diagnostics/ExecutionTimeTrace.h"
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "base/url/UrlPasswords.h"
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

// The value of the first parameter of that name, in any case: the stored name has lost its own. Nothing when there is
// none. The fragment is not sent.
std::optional<TextRange> FindInQuery(std::wstring_view receivedUrl, std::wstring_view name)
{
    const size_t start = receivedUrl.find_first_of(L"?#");
    if (start == kNotFound || receivedUrl[start] != L'?')
        return std::nullopt;
    const size_t end = std::min(receivedUrl.find(L'#', start), receivedUrl.size());

    for (size_t begin = start + 1; begin < end;) {
        const size_t parameterEnd = std::min(receivedUrl.find(L'&', begin), end);
        const std::wstring_view parameter = receivedUrl.substr(begin, parameterEnd - begin);
        const size_t equals = parameter.find(L'=');
        // A decoded name is never longer than the written one.
        if (equals != kNotFound && equals >= name.size() &&
            StringUtilities::EqualsNoCase(Decoded(parameter.substr(0, equals)), name))
            return TextRange{begin + equals + 1, parameterEnd};
        begin = parameterEnd + 1;
    }
    return std::nullopt;
}

struct SchemeCompletion {
    size_t replaced;
    std::wstring_view front;
};

SchemeCompletion CompletionOf(std::wstring_view target)
{
    for (const auto& [written, scheme] : {std::pair(L"http/", L"http://"), std::pair(L"https/", L"https://")}) {
        if (target.starts_with(written))
            return {std::wstring_view(written).size(), scheme};
    }
    return {0, IsHttpUrl(target) ? L"" : L"http://"};
}

} // namespace

std::wstring CompletedTarget(std::wstring_view target)
{
    const SchemeCompletion completion = CompletionOf(target);
    return std::wstring(completion.front).append(target.substr(completion.replaced));
}

MappedText CompletedTarget(const MappedText& target)
{
    const SchemeCompletion completion = CompletionOf(target.Units());
    return target.WithFront(completion.replaced, completion.front);
}

std::vector<TextRange> ProxyTargetPasswords(const MappedText& target)
{
    std::vector<TextRange> found = FindUrlPasswords(CompletedTarget(target), UrlText::IsOneUrl);
    if (target.CanBeDecoded(true)) {
        const std::vector<TextRange> decoded =
            FindUrlPasswords(CompletedTarget(target.Decoded(true)), UrlText::IsOneUrl);
        found.insert(found.end(), decoded.begin(), decoded.end());
    }
    return found;
}

// The URL as the patterns see it, and where each of its places stands in the URL. Credentials name no host, and the
// browser goes to the same host with or without one dot behind it. A pattern that ends in the host still takes only
// that host (ProxyPatternMgr::Match), so http://proxy.test@evil.test/ stays evil.test's.
class ProxyUrlParser::MatchedText {
public:
    explicit MatchedText(std::wstring_view url) : m_text(url)
    {
        const UrlReading read = ReadUrl(url, {}, UrlExtent::Authority);
        if (!read.authority)
            return;
        m_credentials = read.user ? read.host.begin - read.user->begin : 0; // with the "@"
        m_dot = !read.host.empty() && url[read.host.end - 1] == L'.' ? 1 : 0;
        if (m_credentials == 0 && m_dot == 0)
            return;

        m_hostBegin = read.host.begin - m_credentials;
        m_hostEnd = read.host.end - m_dot - m_credentials;
        m_own.reserve(url.size() - m_credentials - m_dot);
        m_own.append(url.substr(0, m_hostBegin))
            .append(url.substr(read.host.begin, read.host.size() - m_dot))
            .append(url.substr(read.host.end));
        m_text = m_own;
    }
    MatchedText(const MatchedText&) = delete;
    MatchedText& operator=(const MatchedText&) = delete;

    std::wstring_view Text() const { return m_text; }

    // A place of the text as a place of the URL. Where units were left out, it stands behind them.
    size_t InUrl(size_t place) const
    {
        if (place < m_hostBegin)
            return place;
        return place + m_credentials + (place < m_hostEnd ? 0 : m_dot);
    }

private:
    std::wstring_view m_text;
    std::wstring m_own;
    size_t m_hostBegin = SIZE_MAX;
    size_t m_hostEnd = SIZE_MAX;
    size_t m_credentials = 0;
    size_t m_dot = 0;
};

bool ProxyUrlParser::parse(std::wstring_view url, std::wstring_view receivedUrl, const ProxyPatternMgr& patterns)
{
    const CExecutionTimeTrace timing(L"ProxyUrlParser::parse");
    m_targetUrl.clear();
    m_queryValue.reset();
    m_pathTarget.reset();
    const MatchedText matched(url);
    m_offset = patterns.Match(matched.Text(), m_paramName, m_completeScheme, m_skipToSlash);
    if (m_offset == 0)
        return false;

    if (!m_paramName.empty()) {
        if (const std::optional<TextRange> value = FindInQuery(receivedUrl, m_paramName)) {
            m_targetUrl = Decoded(receivedUrl.substr(value->begin, value->size()));
            if (!m_targetUrl.empty()) {
                m_queryValue = value;
                return true;
            }
        }
    }

    const std::wstring_view text = matched.Text();
    const std::optional<size_t> restBegin = TargetInPath(text);
    if (!restBegin)
        return false;
    const std::wstring_view rest = text.substr(*restBegin);
    m_targetUrl = m_completeScheme ? CompletedTarget(rest) : std::wstring(rest);
    m_pathTarget = matched.InUrl(*restBegin);
    return true;
}

std::optional<size_t> ProxyUrlParser::TargetInPath(std::wstring_view text) const
{
    size_t begin = m_offset;
    if (m_skipToSlash) {
        const size_t slash = text.find(L'/', begin);
        if (slash == kNotFound)
            return std::nullopt;
        begin = slash + 1;
    }
    return begin < text.size() ? std::optional(begin) : std::nullopt;
}

} // namespace hexpane
