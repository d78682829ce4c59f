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

} // namespace hexpane
