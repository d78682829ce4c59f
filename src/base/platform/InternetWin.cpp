#include "base/platform/Internet.h"

#include "base/platform/CodePage.h"
#include "base/platform/Module.h"
#include "base/platform/ScopeExit.h"

#include <winsock2.h>
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <vector>

namespace hexpane {
namespace {

using IdnToAsciiFunction = int(WINAPI*)(DWORD, const wchar_t*, int, wchar_t*, int);

IdnToAsciiFunction FindIdnToAscii()
{
    // The library is never freed: another thread may be converting while the module goes down.
    static const IdnToAsciiFunction function = [] {
        const HMODULE library = LoadSystemLibrary(L"normaliz.dll");
        return library ? FindExport<IdnToAsciiFunction>(library, "IdnToAscii") : nullptr;
    }();
    return function;
}

constexpr int kMaxHostLength = 255;

// Whatever a conversion maps the characters of a host to, each output character comes of at most this many units:
// composition joins at most four code points into one, two for those outside the first plane, and a mapped character
// may compose with those behind it. Twice that leaves a margin, and still keeps the conversion's time small.
constexpr size_t kMostUnitsPerHostCharacter = 8;
constexpr size_t kLongestConvertibleHost = kMostUnitsPerHostCharacter * kMaxHostLength;

constexpr char32_t kFirstSupplementary = 0x10000;
constexpr wchar_t kFirstHighSurrogate = 0xD800;
constexpr wchar_t kFirstLowSurrogate = 0xDC00;
constexpr wchar_t kLastLowSurrogate = 0xDFFF;
constexpr int kSurrogateBits = 10;

struct CodePointRange {
    char32_t first;
    char32_t last;
};

// What one IDNA table or another maps to nothing: soft hyphen, grapheme joiner, Mongolian selectors and vowel
// separator, the zero-width characters and joiners, word joiner, invisible plus, variation selectors, byte order mark,
// shorthand format controls.
constexpr CodePointRange kMaybeIgnored[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x1806, 0x1806}, {0x180B, 0x180F},   {0x200B, 0x200D},   {0x2060, 0x2060},
    {0x2064, 0x2064}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0x1BCA0, 0x1BCA3}, {0xE0100, 0xE01EF},
};

std::wstring Utf16Of(char32_t codePoint)
{
    if (codePoint < kFirstSupplementary)
        return std::wstring(1, static_cast<wchar_t>(codePoint));
    const char32_t offset = codePoint - kFirstSupplementary;
    return {static_cast<wchar_t>(kFirstHighSurrogate + (offset >> kSurrogateBits)),
            static_cast<wchar_t>(kFirstLowSurrogate + (offset & ((1U << kSurrogateBits) - 1)))};
}

// The tables differ between versions of Windows, so the conversion itself is asked, once, which of those it drops
// wherever they stand. One that it keeps, or refuses, stays in the host.
class IgnoredCharacters {
public:
    explicit IgnoredCharacters(IdnToAsciiFunction convert)
    {
        if (!convert)
            return;
        for (const CodePointRange& range : kMaybeIgnored) {
            for (char32_t codePoint = range.first; codePoint <= range.last; ++codePoint) {
                const std::wstring probe = L"a" + Utf16Of(codePoint) + L"a";
                wchar_t ascii[4];
                if (convert(0, probe.data(), static_cast<int>(probe.size()), ascii, 4) == 2 &&
                    std::wstring_view(ascii, 2) == L"aa")
                    m_ignored.push_back(codePoint);
            }
        }
    }

    // The host without those.
    std::wstring Without(std::wstring_view host) const
    {
        constexpr wchar_t kLastAscii = 0x7F;
        std::wstring kept;
        kept.reserve(host.size());
        for (size_t i = 0; i < host.size(); ++i) {
            if (host[i] <= kLastAscii) {
                kept += host[i];
                continue;
            }
            const bool pair = IsPair(host, i);
            const char32_t codePoint = pair ? kFirstSupplementary +
                                                  ((char32_t{host[i]} - kFirstHighSurrogate) << kSurrogateBits) +
                                                  (char32_t{host[i + 1]} - kFirstLowSurrogate)
                                            : host[i];
            if (!std::ranges::binary_search(m_ignored, codePoint))
                kept += host.substr(i, pair ? 2 : 1);
            i += pair ? 1 : 0;
        }
        return kept;
    }

private:
    static bool IsPair(std::wstring_view text, size_t at)
    {
        return at + 1 < text.size() && text[at] >= kFirstHighSurrogate && text[at] < kFirstLowSurrogate &&
               text[at + 1] >= kFirstLowSurrogate && text[at + 1] <= kLastLowSurrogate;
    }

    std::vector<char32_t> m_ignored; // ascending, as the ranges are
};

const IgnoredCharacters& IgnoredByConversion()
{
    static const IgnoredCharacters ignored(FindIdnToAscii());
    return ignored;
}

// Offers WinINet a buffer that nearly always does, and then one of the length that it asks for. Asking for the length
// with no buffer at all would cost a call more, and not every implementation answers it.
template <class Call>
std::optional<std::wstring> ReceiveUrl(size_t inputLength, Call call)
{
    constexpr size_t kRoomToGrow = 32;
    std::wstring url(inputLength + kRoomToGrow, L'\0');
    auto length = static_cast<DWORD>(url.size());
    if (!call(url.data(), &length)) {
        if (length < url.size() || (length == url.size() && GetLastError() != ERROR_INSUFFICIENT_BUFFER))
            return std::nullopt;
        url.assign(++length, L'\0');
        if (!call(url.data(), &length))
            return std::nullopt;
    }
    url.resize(std::wcslen(url.c_str()));
    return url;
}

// Under some schemes even "/" is escaped, so only letters and digits are sure to stay as they are.
size_t LongestEscapedLength(std::wstring_view text)
{
    constexpr size_t kEscapeLength = 3;
    constexpr size_t kMostBytesPerUnit = 3;
    constexpr wchar_t kLastAscii = 0x7F;
    size_t length = 0;
    for (const wchar_t unit : text) {
        if (unit > kLastAscii)
            length += kMostBytesPerUnit * kEscapeLength;
        else
            length += std::iswalnum(unit) ? 1 : kEscapeLength;
    }
    return length;
}

} // namespace

void LoadHostToAscii()
{
    IgnoredByConversion();
}

// The conversion's time grows with the square of a label, so a host that cannot become short enough is refused before
// it is asked.
std::optional<std::wstring> HostToAscii(std::wstring_view host)
{
    const IdnToAsciiFunction convert = FindIdnToAscii();
    if (!convert)
        return std::nullopt;
    const std::wstring kept = IgnoredByConversion().Without(host);
    if (kept.empty() || kept.size() > kLongestConvertibleHost)
        return std::nullopt;

    wchar_t ascii[kMaxHostLength + 1];
    const int length = convert(0, kept.data(), static_cast<int>(kept.size()), ascii, kMaxHostLength + 1);
    if (length <= 0 || length > kMaxHostLength)
        return std::nullopt;
    return std::wstring(ascii, length);
}

bool CanCombineInternetUrl(std::wstring_view base, std::wstring_view relative)
{
    return LongestEscapedLength(base) + LongestEscapedLength(relative) <= INTERNET_MAX_PATH_LENGTH;
}

std::optional<std::wstring> CombineInternetUrl(const std::wstring& base, const std::wstring& relative)
{
    if (!CanCombineInternetUrl(base, relative))
        return std::nullopt;
    return ReceiveUrl(base.size() + relative.size(), [&](wchar_t* buffer, DWORD* length) {
        return InternetCombineUrlW(base.c_str(), relative.c_str(), buffer, length, ICU_BROWSER_MODE);
    });
}

std::optional<std::wstring> CanonicalizeInternetUrl(const std::wstring& url, CanonicalForm form)
{
    constexpr size_t kMaxLength = 16384;
    if (url.size() > kMaxLength)
        return std::nullopt;

    const DWORD flags = form == CanonicalForm::BrowserMode ? ICU_BROWSER_MODE : 0;
    return ReceiveUrl(url.size(), [&](wchar_t* buffer, DWORD* length) {
        return InternetCanonicalizeUrlW(url.c_str(), buffer, length, flags);
    });
}

std::optional<uint32_t> ResolveIPv4(std::wstring_view host)
{
    WSADATA winsock;
    if (WSAStartup(MAKEWORD(2, 2), &winsock) != 0)
        return std::nullopt;
    const ScopeExit cleanUp([] { WSACleanup(); });

    const hostent* answer = gethostbyname(ToNarrow(host, CodePage::ThreadAnsi).c_str());
    if (!answer || answer->h_addrtype != AF_INET || !answer->h_addr_list[0])
        return std::nullopt;

    u_long address = 0;
    std::memcpy(&address, answer->h_addr_list[0], sizeof address);
    return ntohl(address);
}

} // namespace hexpane
