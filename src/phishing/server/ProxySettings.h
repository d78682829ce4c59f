#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace hexpane {

struct ManualProxy {
    std::wstring server;
    uint32_t port = 80;
    std::wstring userName;
    std::wstring password;

    // As WinHTTP takes it: without the port when that is 0.
    std::wstring Address() const;
    bool HasCredentials() const { return !userName.empty() && !password.empty(); }
};

// The user's ways to find a proxy, in the order in which they are tried.
struct ProxySettings {
    bool autoDetect = false;
    std::wstring autoConfigUrl; // empty when that way is off
    std::optional<ManualProxy> manual;
};

// Reads them from the settings store. After a failure, and without a store, there is no proxy.
// May throw std::bad_alloc.
HRESULT LoadProxySettings(ProxySettings& settings);

} // namespace hexpane
