#pragma once

#include "base/platform/CodePage.h"
#include "base/text/NullableText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hexpane {

enum class UrlScheme : int32_t {
    Unknown = -1,
    Ftp = 0,
    Gopher = 1,
    Http = 2,
    Https = 3,
    File = 4,
    News = 5,
    Mailto = 6,
    Socks = 7,
};

// How far a URL is cracked. The depth 0 is the same as 1.
enum class CrackDepth : uint32_t {
    Host = 1, // scheme, user, password, host and port
    Path = 2,
    ExtraInfo = 3,
};

inline constexpr size_t kMaxHostLength = 256;
inline constexpr size_t kMaxPathLength = 2048;
inline constexpr size_t kMaxUrlLength = 16384;

// The parts of a URL as they are written, as views of it:
//
//     scheme://user:password@host:port/path?extra#info
struct UrlComponents {
    std::wstring_view schemeName;
    std::wstring_view user;
    std::wstring_view password;
    std::wstring_view host; // with the brackets of an IPv6 address
    std::wstring_view path;
    std::wstring_view extraInfo; // from the first "?" or "#"
    UrlScheme scheme = UrlScheme::Unknown;
    uint16_t port = 0; // the scheme's default when none is written

    bool operator==(const UrlComponents&) const = default;
};

// Finds the host that a browser would go to, however long any part is. Nothing is decoded or allocated. Gives nothing
// for a text without a scheme, or with a port that is none.
std::optional<UrlComponents> SplitUrl(std::wstring_view url);

// A URL as a page writes it, read the way a browser reads it before it parses it: C0 controls and blanks around it
// dropped, tabs and line breaks dropped wherever they stand, and in a scheme that has hosts every "\" before the query
// taken for "/". Otherwise " https://x.test/a" would pass for a path on the page's own host, where the browser posts
// to x.test. Linear in the text, and done in place.
std::wstring ReadWrittenUrl(std::wstring url);

// A URL that a page of the URL `base` writes, read as that page's browser reads it before it joins the two: as
// ReadWrittenUrl, and on a page of a scheme in which the host may stand behind any number of slashes of either kind
// (http, https, ftp, ws, wss), made plain, so that any join reads it as the browser does:
//
//     \\x.test\a  ///x.test/a  /\x.test/a   ->  //x.test/a        (a host of the page's scheme)
//     https:x.test/a  https:/x.test/a          ->  https://x.test/a  (another scheme than the page's)
//     http:x.test/a  http:/x.test/a            ->  x.test/a  /x.test/a  (the page's own scheme: a path)
//
// The host that such a reference names is the one the browser goes to (ReadHost): "//X%41.TEST/a" is "//xa.test/a",
// "//0x7f.1/a" is "//127.0.0.1/a". Elsewhere, and in a reference of another scheme (mailto:, javascript:), nothing more
// changes. Reading the result again changes nothing. Linear in the text.
std::wstring ReadReference(std::wstring reference, std::wstring_view base);

// As ReadReference, and a reference that then names a host but no scheme ("//x.test/a") takes the page's scheme: it is
// the URL to which the browser goes. Others stay relative.
std::wstring ReadHostReference(std::wstring reference, std::wstring_view base);

// Whether the browser goes where a URL points, once ReadWrittenUrl or ReadReference has read it: the URL names no
// host, or one that the browser goes to (ReadHost, IsHostTheBrowserGoesTo). Where it does not ("//1.2.3.4.5/a",
// "http://a%2fb.test/"), the browser neither fetches nor sends anything, so the URL stands for no host at all,
// whatever a parser finds in it. Linear in the URL's authority.
bool IsUrlTheBrowserGoesTo(std::wstring_view url);

// The way back. A default port is left out.
std::wstring JoinUrl(const UrlComponents& components);

// 0 for a scheme that has none.
uint16_t DefaultPort(UrlScheme scheme);

// Decodes the percent escapes in the text's UTF-8 form, and reads the bytes back in the given code page. Gives nothing
// when a "%" is not followed by two hexadecimal digits, for "%00", and when `byteLimit` bytes or more would result.
std::optional<std::wstring> UnescapeUrl(std::wstring_view text, size_t byteLimit = kMaxUrlLength,
                                        CodePage codePage = CodePage::ThreadAnsi);

// A cracked URL that owns its parts.
class CUrl {
public:
    // As SplitUrl, but a host of more than kMaxHostLength units fails too, and so does a path of more than
    // kMaxPathLength when the path is asked for: callers keep both in buffers of those sizes. A failure leaves the
    // record empty.
    bool CrackUrl(std::wstring_view url, CrackDepth depth = CrackDepth::ExtraInfo);
    std::wstring CreateUrl() const;
    void Clear() { *this = {}; }

    UrlScheme GetScheme() const { return m_scheme; }
    const std::wstring& GetSchemeName() const { return m_schemeName; }
    const std::wstring& GetUser() const { return m_user; }
    const std::wstring& GetPassword() const { return m_password; }
    const std::wstring& GetHostName() const { return m_host; }
    uint16_t GetPortNumber() const { return m_port; }
    const std::wstring& GetUrlPath() const { return m_path; }
    const std::wstring& GetExtraInfo() const { return m_extraInfo; }

private:
    std::wstring m_schemeName;
    std::wstring m_user;
    std::wstring m_password;
    std::wstring m_host;
    std::wstring m_path;
    std::wstring m_extraInfo;
    UrlScheme m_scheme = UrlScheme::Unknown;
    uint16_t m_port = 0;
};

// CrackUrl that never throws. A null text fails and leaves the record as it was.
bool SafeCrackUrl(CUrl& record, NullableText url, CrackDepth depth);

} // namespace hexpane
