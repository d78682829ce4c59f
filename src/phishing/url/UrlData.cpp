#include "phishing/url/UrlData.h"

#include "base/url/UrlPasswords.h"

namespace hexpane {

std::vector<TextRange> UrlData::Passwords(std::wstring_view url) const
{
    return m_passwords ? *m_passwords : FindUrlPasswords(url, UrlText::IsOneUrl);
}

std::wstring UrlData::ShownUrl() const
{
    return WithoutRanges(m_url, Passwords(m_url));
}

std::wstring UrlData::ShownUrlLower() const
{
    return WithoutRanges(m_urlLower, Passwords(m_urlLower));
}

// The normalised URL ends with the path, less a last "/", as the URL ends with the path and the extra info. Only the
// path can hold a password that a proxy reads.
std::wstring UrlData::ShownNormalizedUrl() const
{
    std::wstring normalized(m_normalizedUrl);
    if (m_passwords) {
        const size_t pathLength = m_path.size() - (m_path.ends_with(L'/') ? 1 : 0);
        const size_t tailLength = m_path.size() + m_extraInfo.size();
        const size_t pathInUrl = m_url.size() - std::min(tailLength, m_url.size());
        const std::wstring_view path = m_path.substr(0, pathLength);
        if (tailLength <= m_url.size() && m_url.substr(pathInUrl).starts_with(path) && normalized.ends_with(path)) {
            const size_t pathInNormalized = normalized.size() - pathLength;
            std::vector<TextRange> inPath;
            for (const TextRange& range : *m_passwords) {
                const size_t begin = std::max(range.begin, pathInUrl);
                const size_t end = std::min(range.end, pathInUrl + pathLength);
                if (begin < end)
                    inPath.push_back({begin - pathInUrl + pathInNormalized, end - pathInUrl + pathInNormalized});
            }
            normalized = WithoutRanges(normalized, inPath);
        } else {
            // Where the path cannot be placed, none of it is shown.
            normalized.resize(normalized.size() - std::min(pathLength, normalized.size()));
        }
    }
    return WithoutRanges(normalized, FindUrlPasswords(normalized, UrlText::IsOneUrl));
}

// A target that the engine could not decode as a whole may still be decoded by the proxy, as a browser decodes a
// query value: what either finds is cut.
std::wstring UrlData::ShownTargetUrl() const
{
    return WithoutRanges(m_targetUrl,
                         FindCarriedUrlPasswords(m_targetUrl, {0, m_targetUrl.size()}, CarriedUrl::EitherWay));
}

} // namespace hexpane
