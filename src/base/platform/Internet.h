#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hexpane {

// The punycode form of a host name. Nothing when it has none of at most 255 characters, or Windows cannot make one. A
// host far too long to become one is refused without asking Windows.
std::optional<std::wstring> HostToAscii(std::wstring_view host);

// Loads the library behind HostToAscii, once a process.
void LoadHostToAscii();

// Whether the result is sure to stay within WinINet's longest URL, however much of it gets escaped. Beyond that length
// an implementation may drop either text without failing, or overrun a buffer of its own.
bool CanCombineInternetUrl(std::wstring_view base, std::wstring_view relative);

// WinINet's InternetCombineUrlW, in browser mode. Gives nothing unless CanCombineInternetUrl.
std::optional<std::wstring> CombineInternetUrl(const std::wstring& base, const std::wstring& relative);

enum class CanonicalForm { Default, BrowserMode };

// WinINet's InternetCanonicalizeUrlW. Gives nothing for more than 16,384 units: its time can grow with their square.
std::optional<std::wstring> CanonicalizeInternetUrl(const std::wstring& url, CanonicalForm form);

// The first IPv4 address of a host, with its first number in the top byte. Blocks while the name is resolved.
std::optional<uint32_t> ResolveIPv4(std::wstring_view host);

} // namespace hexpane
