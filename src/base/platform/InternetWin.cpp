#include "base/platform/Internet.h"

#include "base/platform/CodePage.h"
#include "base/platform/Module.h"
#include "base/platform/ScopeExit.h"

#include <winsock2.h>
#include <windows.h>
#include <wininet.h>

#include <climits>
#include <cstring>
#include <cwctype>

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
    FindIdnToAscii();
}

std::optional<std::wstring> HostToAscii(std::wstring_view host)
{
    constexpr int kMaxLength = 255;
    const IdnToAsciiFunction convert = FindIdnToAscii();
    if (!convert || host.empty() || host.size() > INT_MAX)
        return std::nullopt;

    wchar_t ascii[kMaxLength + 1];
    const int length = convert(0, host.data(), static_cast<int>(host.size()), ascii, kMaxLength + 1);
    if (length <= 0 || length > kMaxLength)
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
