#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hexpane {

// A URL as WinINet cuts it. The texts point into the URL, or are empty.
struct SystemUrlParts {
    std::wstring_view scheme;
    std::wstring_view user;
    std::wstring_view password;
    std::wstring_view host;
    std::wstring_view path;
    std::wstring_view extraInfo; // from the "?" or "#"
    uint16_t port = 0;
};

// InternetCrackUrlW without flags. A failure is traced.
std::optional<SystemUrlParts> CrackWithSystem(const std::wstring& url);

} // namespace hexpane
