#include "base/text/Url.h"

#include "base/diagnostics/Guard.h"
#include "base/text/StringUtilities.h"
#include "base/url/HostReading.h"
#include "base/url/UrlReading.h"

#include <algorithm>
#include <limits>

namespace hexpane {
namespace {

constexpr size_t kNotFound = std::wstring_view::npos;

struct KnownScheme {
    std::wstring_view name;
    UrlScheme scheme;
    uint16_t defaultPort;
};

constexpr KnownScheme kKnownSchemes[] = {
    {L"https", UrlScheme::Https, 443}, {L"http", UrlScheme::Http, 80},     {L"ftp", UrlScheme::Ftp, 21},
    {L"file", UrlScheme::File, 0},     {L"gopher", UrlScheme::Gopher, 70}, {L"mailto", UrlScheme::Mailto, 0},
    {L"news", UrlScheme::News, 0},     {L"socks", UrlScheme::Socks, 1080},
};

UrlScheme SchemeNamed(std::wstring_view name)
{
    for (const KnownScheme& known : kKnownSchemes) {
        if (name.size() == known.name.size() && StringUtilities::EqualsNoCase(name, known.name))
            return known.scheme;
    }
    return UrlScheme::Unknown;
}

// In these a browser takes "\" for "/", and any number of either before the host.
bool IsWebScheme(UrlScheme scheme)
{
    return scheme == UrlScheme::Http || scheme == UrlScheme::Https || scheme == UrlScheme::Ftp;
}

bool StartsExtraInfo(wchar_t unit)
{
    return unit == L'?' || unit == L'#';
}

// Cuts from the front of the text all the units that the predicate accepts.
template <class Predicate>
std::wstring_view TakeWhile(std::wstring_view& text, Predicate accepts)
{
    const std::wstring_view taken(text.begin(), std::ranges::find_if_not(text, accepts));
    text.remove_prefix(taken.size());
    return taken;
}

// Cuts "//user:password@host:port" from what follows the scheme's colon, and gives it without the slashes.
std::wstring_view TakeAuthority(std::wstring_view& rest, UrlScheme scheme)
{
    const bool isWeb = IsWebScheme(scheme);
    if (isWeb)
        TakeWhile(rest, IsSlash);
    else if (rest.starts_with(L"//"))
        rest.remove_prefix(2);
    else if (scheme != UrlScheme::Mailto)
        return rest.substr(0, 0);

    return TakeWhile(rest,
                     [&](wchar_t unit) { return !(isWeb ? IsSlash(unit) : unit == L'/') && !StartsExtraInfo(unit); });
}

bool ReadPort(std::wstring_view digits, uint16_t& port)
{
    if (digits.empty())
        return true;
    const int32_t number = StringUtilities::ToInt(digits);
    port = static_cast<uint16_t>(number);
    return std::ranges::all_of(digits, IsAsciiDigit) && number <= std::numeric_limits<uint16_t>::max();
}

bool SplitAuthority(std::wstring_view authority, UrlComponents& parts)
{
    // The last "@" counts: a user name may hold others.
    if (const size_t at = authority.rfind(L'@'); at != kNotFound) {
        std::wstring_view credentials = authority.substr(0, at);
        parts.user = TakeWhile(credentials, [](wchar_t unit) { return unit != L':'; });
        parts.password = credentials.substr(credentials.empty() ? 0 : 1);
        authority.remove_prefix(at + 1);
    }

    const size_t colon = authority.find(L':', authority.starts_with(L'[') ? authority.find(L']') : 0);
    parts.host = authority.substr(0, colon);
    return colon == kNotFound || ReadPort(authority.substr(colon + 1), parts.port);
}

} // namespace

std::wstring ReadWrittenUrl(std::wstring url)
{
    url.erase(std::find_if_not(url.rbegin(), url.rend(), IsBlankOrControl).base(), url.end());
    url.erase(url.begin(), std::ranges::find_if_not(url, IsBlankOrControl));
    std::erase_if(url, IsTabOrLineBreak);

    if (const UrlReading read = ReadUrl(url, {}, UrlExtent::Authority); read.TakesBackslashForSlash()) {
        const auto begin = url.begin() + static_cast<ptrdiff_t>(read.slashes.begin);
        std::replace(begin, std::find_if(begin, url.end(), StartsExtraInfo), L'\\', L'/');
    }
    return url;
}

std::wstring ReadReference(std::wstring reference, std::wstring_view base)
{
    std::wstring url = ReadWrittenUrl(std::move(reference));
    const UrlReading page = ReadUrl(base, {}, UrlExtent::Authority);
    if (page.schemeKind != SchemeKind::Special)
        return url;
    const std::wstring_view pageScheme = base.substr(page.scheme.begin, page.scheme.size());

    const UrlReading read = ReadUrl(url, pageScheme, UrlExtent::Authority);
    if (read.schemeKind != SchemeKind::Special && read.schemeKind != SchemeKind::None)
        return url;
    if (!read.authority) {
        if (read.schemeKind == SchemeKind::None) {
            std::replace(url.begin(), std::ranges::find_if(url, StartsExtraInfo), L'\\', L'/');
            return url;
        }
        // The page's own scheme before fewer than two slashes is dropped, and what follows is a path or a query.
        const std::wstring_view rest = std::wstring_view(url).substr(read.slashes.begin);
        if (rest.empty())
            return url;
        // What would read otherwise on its own (a scheme, a blank in front) is a part of the path.
        const bool readsOtherwise = rest.front() <= L' ' || !ReadUrl(rest, {}, UrlExtent::Slashes).scheme.empty();
        return readsOtherwise ? L"./" + std::wstring(rest) : std::wstring(rest);
    }

    // A host, and the URL made plain around it: the scheme as written, two slashes, and the host as the browser
    // reads it.
    const std::wstring_view written = url;
    std::wstring plain(written.substr(read.scheme.begin, read.scheme.size()));
    plain += read.schemeKind == SchemeKind::None ? L"//" : L"://";
    plain.append(written.substr(read.authority->begin, read.host.begin - read.authority->begin))
        .append(ReadHost(written.substr(read.host.begin, read.host.size())))
        .append(written.substr(read.host.end));
    if (read.schemeKind == SchemeKind::None)
        std::replace(plain.begin(), std::ranges::find_if(plain, StartsExtraInfo), L'\\', L'/');
    return plain;
}

std::wstring ReadHostReference(std::wstring reference, std::wstring_view base)
{
    std::wstring url = ReadReference(std::move(reference), base);
    const UrlReading page = ReadUrl(base, {}, UrlExtent::Slashes);
    if (url.starts_with(L"//") && page.schemeKind == SchemeKind::Special)
        url.insert(0, std::wstring(base.substr(page.scheme.begin, page.scheme.size())) + L':');
    return url;
}

bool IsUrlTheBrowserGoesTo(std::wstring_view url)
{
    const UrlReading read = ReadUrl(url, {}, UrlExtent::Authority);
    return !read.authority || IsHostTheBrowserGoesTo(ReadHost(url.substr(read.host.begin, read.host.size())));
}

uint16_t DefaultPort(UrlScheme scheme)
{
    const auto* known = std::ranges::find(kKnownSchemes, scheme, &KnownScheme::scheme);
    return known == std::end(kKnownSchemes) ? 0 : known->defaultPort;
}

std::optional<UrlComponents> SplitUrl(std::wstring_view url)
{
    UrlComponents parts;
    parts.schemeName = TakeWhile(url, IsSchemeUnit);
    if (parts.schemeName.empty() || !IsAsciiLetter(parts.schemeName.front()) || !url.starts_with(L':'))
        return std::nullopt;
    url.remove_prefix(1);

    parts.scheme = SchemeNamed(parts.schemeName);
    parts.port = DefaultPort(parts.scheme);
    if (!SplitAuthority(TakeAuthority(url, parts.scheme), parts))
        return std::nullopt;

    parts.path = TakeWhile(url, [](wchar_t unit) { return !StartsExtraInfo(unit); });
    parts.extraInfo = url;
    return parts;
}

std::wstring JoinUrl(const UrlComponents& components)
{
    const bool hasCredentials = !components.user.empty() || !components.password.empty();
    const bool hasPort = components.port != DefaultPort(components.scheme);
    const bool hasAuthority = hasCredentials || hasPort || !components.host.empty();
    const bool isOpaque =
        components.scheme == UrlScheme::Mailto || (!hasAuthority && !components.path.starts_with(L'/'));

    std::wstring url(components.schemeName);
    url += isOpaque ? L":" : L"://";
    url += components.user;
    if (!components.password.empty())
        url.append(L":").append(components.password);
    if (hasCredentials)
        url += L'@';
    url += components.host;
    if (hasPort)
        url.append(L":").append(StringUtilities::IntToString(components.port));
    if (!isOpaque && !components.path.starts_with(L'/'))
        url += L'/';
    url.append(components.path).append(components.extraInfo);
    return url;
}

std::optional<std::wstring> UnescapeUrl(std::wstring_view text, size_t byteLimit, CodePage codePage)
{
    if (text.size() / kEscapeLength >= byteLimit)
        return std::nullopt;

    std::string bytes = ToNarrow(text, CodePage::Utf8);
    size_t length = 0;
    for (size_t at = 0; at < bytes.size();) {
        if (bytes[at] != '%') {
            bytes[length++] = bytes[at++];
            continue;
        }
        if (bytes.size() - at < kEscapeLength)
            return std::nullopt;
        const int high = HexDigitValue(static_cast<unsigned char>(bytes[at + 1]));
        const int low = HexDigitValue(static_cast<unsigned char>(bytes[at + 2]));
        if (high < 0 || low < 0 || high + low == 0)
            return std::nullopt;
        bytes[length++] = static_cast<char>(high * 16 + low);
        at += kEscapeLength;
    }
    if (length >= byteLimit)
        return std::nullopt;
    bytes.resize(length);
    return ToWide(bytes, codePage);
}

bool CUrl::CrackUrl(std::wstring_view url, CrackDepth depth)
{
    const std::optional<UrlComponents> parts = SplitUrl(url);
    if (!parts || parts->host.size() > kMaxHostLength ||
        (depth >= CrackDepth::Path && parts->path.size() > kMaxPathLength)) {
        Clear();
        return false;
    }

    // Built aside, because the text may be one of this record's own.
    CUrl cracked;
    cracked.m_schemeName = parts->schemeName;
    cracked.m_scheme = parts->scheme;
    cracked.m_user = parts->user;
    cracked.m_password = parts->password;
    cracked.m_host = parts->host;
    cracked.m_port = parts->port;
    if (depth >= CrackDepth::Path)
        cracked.m_path = parts->path;
    if (depth >= CrackDepth::ExtraInfo)
        cracked.m_extraInfo = parts->extraInfo;
    *this = std::move(cracked);
    return true;
}

std::wstring CUrl::CreateUrl() const
{
    return JoinUrl({m_schemeName, m_user, m_password, m_host, m_path, m_extraInfo, m_scheme, m_port});
}

bool SafeCrackUrl(CUrl& record, NullableText url, CrackDepth depth)
{
    if (url.IsNull())
        return false;
    const bool cracked = Guarded(false, [&] { return record.CrackUrl(url, depth); });
    if (!cracked)
        record.Clear();
    return cracked;
}

} // namespace hexpane
