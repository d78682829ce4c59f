#include "phishing/url/DecodedUrl.h"

#include "base/diagnostics/ExecutionTimeTrace.h"
#include "base/platform/Internet.h"
#include "base/text/Characters.h"

#include <algorithm>

namespace hexpane {
namespace {

bool NeedsDecoding(std::wstring_view text)
{
    // No early exit, so that the compiler can test many units at once.
    unsigned found = 0;
    for (const wchar_t unit : text)
        found |= static_cast<unsigned>(unit == L'%') | static_cast<unsigned>(!IsAscii(unit));
    return found != 0;
}

bool WouldEndAuthority(std::wstring_view text)
{
    return text.find_first_of(L"/\\?#") != std::wstring_view::npos;
}

std::wstring UnescapedOrSame(std::wstring_view text, CodePage codePage = CodePage::ThreadAnsi)
{
    std::optional<std::wstring> unescaped = UnescapeUrl(text, kMaxUrlLength, codePage);
    return unescaped ? std::move(*unescaped) : std::wstring(text);
}

} // namespace

// Split, not cracked: the cracker refuses a path of more than 2,048 units, and a refusal here would fail the parse, so
// that a page could escape its own analysis by making its path long. The whole URL has a limit of its own.
DecodedUrl::DecodedUrl(std::wstring_view received)
    : m_text(received),
      m_components(SplitUrl(received).value_or(UrlComponents())),
      m_writtenUser(m_components.user),
      m_writtenPassword(m_components.password)
{
    UnescapeURL();
    ConvertHost();
    if (m_components.host.size() > kMaxHostLength)
        m_components = {};
}

void DecodedUrl::UnescapeURL()
{
    const CExecutionTimeTrace timing(L"UrlParser::UnescapeURL");
    if (!NeedsDecoding(m_text))
        return;

    // A browser reads the host as UTF-8, whatever is wrong with the rest.
    const std::wstring_view receivedHost = m_components.host;
    if (NeedsDecoding(receivedHost))
        m_components.host = m_ownHost = UnescapedOrSame(receivedHost, CodePage::Utf8);

    // The rest is decoded entirely or not at all.
    std::optional<std::wstring> whole = UnescapeUrl(m_text);
    if (!whole)
        return;
    if (m_components.schemeName.empty())
        m_text = m_ownText = std::move(*whole);
    else
        UnescapeAroundHost(receivedHost);
}

void DecodedUrl::UnescapeAroundHost(std::wstring_view receivedHost)
{
    const size_t hostStart = receivedHost.data() - m_text.data();
    const size_t hostEnd = hostStart + receivedHost.size();
    const size_t tailStart = m_text.size() - m_components.path.size() - m_components.extraInfo.size();

    m_components.user = m_ownUser = UnescapedOrSame(m_components.user);
    m_components.password = m_ownPassword = UnescapedOrSame(m_components.password);

    const std::wstring_view tail = m_ownTail = UnescapedOrSame(m_text.substr(tailStart));
    m_components.path = tail.substr(0, tail.find_first_of(L"?#"));
    m_components.extraInfo = tail.substr(m_components.path.size());

    // The text goes on to the proxy patterns and the server, and must not show them another host either. Credentials
    // stay encoded if they would end early, or end in the lead byte of a two-byte code page, which swallows the "@".
    const std::wstring_view head = m_text.substr(0, hostStart);
    m_ownText = UnescapedOrSame(head);
    if (WouldEndAuthority(m_ownUser) || WouldEndAuthority(m_ownPassword) || !m_ownText.ends_with(head.back())) {
        m_ownText = head;
    } else {
        m_writtenUser = m_ownUser;
        m_writtenPassword = m_ownPassword;
    }
    m_text = m_ownText.append(m_components.host).append(m_text.substr(hostEnd, tailStart - hostEnd)).append(tail);
}

void DecodedUrl::ConvertHost()
{
    const CExecutionTimeTrace timing(L"UrlParser::IdnToAscii");
    // The conversion leaves ASCII as it is, and a bracketed address is no name.
    if (std::ranges::all_of(m_components.host, IsAscii) || m_components.host.starts_with(L'['))
        return;
    std::optional<std::wstring> ascii = HostToAscii(m_components.host);
    if (!ascii)
        return;

    const CExecutionTimeTrace rebuildTiming(L"CUrl::CreateUrl with punycoded URL");
    m_components.host = m_ownHost = std::move(*ascii);
    UrlComponents written = m_components;
    written.user = m_writtenUser;
    written.password = m_writtenPassword;
    m_text = m_ownText = JoinUrl(written);
}

std::vector<size_t> EscapeOrigins(std::wstring_view written, std::wstring_view decoded)
{
    constexpr size_t kEscape = 3;
    std::vector<size_t> origins;
    origins.reserve(decoded.size() + 1);
    if (written == decoded) {
        for (size_t at = 0; at <= written.size(); ++at)
            origins.push_back(at);
        return origins;
    }

    // UnescapeUrl reads the UTF-8 form of the text, with each escape made a byte, in the thread's code page.
    for (size_t at = 0; at < written.size();) {
        const wchar_t unit = written[at];
        if (unit == L'%' && at + kEscape <= written.size() && HexDigitValue(written[at + 1]) >= 0 &&
            HexDigitValue(written[at + 2]) >= 0) {
            origins.push_back(at);
            at += kEscape;
            continue;
        }
        const bool pair = unit >= 0xD800 && unit < 0xDC00 && at + 1 < written.size() && written[at + 1] >= 0xDC00 &&
                          written[at + 1] < 0xE000;
        const size_t bytes = unit < 0x80 ? 1 : unit < 0x800 ? 2 : pair ? 4 : 3;
        if (unit < 0x80 && (origins.size() >= decoded.size() || decoded[origins.size()] != unit))
            return {};
        origins.insert(origins.end(), bytes, at);
        at += pair ? 2 : 1;
    }
    origins.push_back(written.size());
    if (origins.size() != decoded.size() + 1)
        return {};
    return origins;
}

std::optional<size_t> WrittenPlace(std::span<const size_t> origins, size_t decodedPlace)
{
    return decodedPlace < origins.size() ? std::optional(origins[decodedPlace]) : std::nullopt;
}

std::optional<size_t> DecodedPlace(std::span<const size_t> origins, size_t writtenPlace)
{
    // The first unit of a character; a place inside an escape is none.
    const auto found = std::ranges::lower_bound(origins, writtenPlace);
    if (found == origins.end() || *found != writtenPlace)
        return std::nullopt;
    return static_cast<size_t>(found - origins.begin());
}

DecodedPlaces::DecodedPlaces(std::wstring_view received, std::wstring_view decoded, size_t decodedTailLength)
{
    // A text that decoding left as it was, and one without a scheme, which is decoded as a whole, are all tail.
    const std::optional<UrlComponents> parts = received == decoded ? std::nullopt : SplitUrl(received);
    m_receivedTail = parts ? received.size() - parts->path.size() - parts->extraInfo.size() : 0;
    if (!parts)
        decodedTailLength = decoded.size();
    if (decodedTailLength > decoded.size())
        return;
    m_decodedTail = decoded.size() - decodedTailLength;
    m_origins = EscapeOrigins(received.substr(m_receivedTail), decoded.substr(m_decodedTail));
    if (m_origins.empty() || !parts)
        return;

    const size_t hostEnd = static_cast<size_t>(parts->host.data() - received.data()) + parts->host.size();
    const size_t between = m_receivedTail - hostEnd;
    if (between <= m_decodedTail &&
        decoded.substr(m_decodedTail - between, between) == received.substr(hostEnd, between)) {
        m_receivedPort = hostEnd;
        m_decodedPort = m_decodedTail - between;
    }
}

std::optional<size_t> DecodedPlaces::Received(size_t decodedPlace) const
{
    if (!m_origins.empty() && decodedPlace >= m_decodedTail) {
        const std::optional<size_t> inTail = WrittenPlace(m_origins, decodedPlace - m_decodedTail);
        return inTail ? std::optional(m_receivedTail + *inTail) : std::nullopt;
    }
    if (m_receivedPort && decodedPlace >= m_decodedPort)
        return *m_receivedPort + (decodedPlace - m_decodedPort);
    return std::nullopt;
}

std::optional<size_t> DecodedPlaces::Decoded(size_t receivedPlace) const
{
    if (!m_origins.empty() && receivedPlace >= m_receivedTail) {
        const std::optional<size_t> inTail = DecodedPlace(m_origins, receivedPlace - m_receivedTail);
        return inTail ? std::optional(m_decodedTail + *inTail) : std::nullopt;
    }
    if (m_receivedPort && receivedPlace >= *m_receivedPort)
        return m_decodedPort + (receivedPlace - *m_receivedPort);
    return std::nullopt;
}

} // namespace hexpane
