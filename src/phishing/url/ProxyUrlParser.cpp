#include "phishing/url/ProxyUrlParser.h"

#include "base/diagnostics/ExecutionTimeTrace.h"
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "base/url/UrlPasswords.h"
#include "phishing/url/DecodedUrl.h"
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

// Where the proxy reads a password in a target that it decoded from a value of the query, as places of the value. Where
// the units of the target cannot be traced to the value, the value is read as the browser reads a query value.
std::vector<TextRange> PasswordsInValue(std::wstring_view receivedUrl, TextRange value, std::wstring_view target)
{
    // A proxy that decodes what the engine could not decode as a whole reads the value as a browser does, which may
    // find a password that the engine's target shows only escaped: both are cut.
    std::vector<TextRange> inValue = FindCarriedUrlPasswords(receivedUrl, value, CarriedUrl::AsQueryValue);
    const std::vector<TextRange> inTarget = FindCarriedUrlPasswords(target, {0, target.size()}, CarriedUrl::AsWritten);
    if (inTarget.empty())
        return inValue;
    const std::vector<size_t> origins = EscapeOrigins(receivedUrl.substr(value.begin, value.size()), target);
    if (origins.empty())
        return inValue;

    for (const TextRange& range : inTarget)
        inValue.push_back({value.begin + origins[range.begin], value.begin + origins[range.end]});
    return inValue;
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
    m_targetPasswords.clear();
    const MatchedText matched(url);
    m_offset = patterns.Match(matched.Text(), m_paramName, m_completeScheme, m_skipToSlash);
    if (m_offset == 0)
        return false;

    if (!m_paramName.empty()) {
        if (const std::optional<TextRange> value = FindInQuery(receivedUrl, m_paramName)) {
            m_targetUrl = Decoded(receivedUrl.substr(value->begin, value->size()));
            if (!m_targetUrl.empty()) {
                m_queryValue = value;
                m_targetPasswords = PasswordsInValue(receivedUrl, *value, m_targetUrl);
                return true;
            }
        }
    }

    const std::wstring_view text = matched.Text();
    const std::optional<size_t> restBegin = TargetInPath(text);
    if (!restBegin)
        return false;
    const std::wstring_view rest = text.substr(*restBegin);
    m_targetUrl = m_completeScheme ? WithScheme(rest) : std::wstring(rest);
    // Where the engine could not decode the URL as a whole, a proxy still decodes what it can.
    for (const TextRange& range : FindCarriedUrlPasswords(text, {*restBegin, text.size()}, CarriedUrl::EitherWay))
        m_targetPasswords.push_back({matched.InUrl(range.begin), matched.InUrl(range.end)});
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
