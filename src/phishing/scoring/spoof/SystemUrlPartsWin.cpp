#include "phishing/scoring/spoof/SystemUrlParts.h"

#include "base/diagnostics/Trace.h"

#include <windows.h>
#include <wininet.h>

namespace hexpane {

std::optional<SystemUrlParts> CrackWithSystem(const std::wstring& url)
{
    // A length without a buffer asks for a pointer into the URL.
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwSchemeLength = parts.dwUserNameLength = parts.dwPasswordLength = 1;
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
    if (!InternetCrackUrlW(url.c_str(), 0, 0, &parts)) {
        Trace(Severity::Error, L"InternetCrackUrlW failed with error {}", GetLastError());
        return std::nullopt;
    }

    const auto view = [](const wchar_t* text, DWORD length) { return std::wstring_view(text, text ? length : 0); };
    return SystemUrlParts{
        .scheme = view(parts.lpszScheme, parts.dwSchemeLength),
        .user = view(parts.lpszUserName, parts.dwUserNameLength),
        .password = view(parts.lpszPassword, parts.dwPasswordLength),
        .host = view(parts.lpszHostName, parts.dwHostNameLength),
        .path = view(parts.lpszUrlPath, parts.dwUrlPathLength),
        .extraInfo = view(parts.lpszExtraInfo, parts.dwExtraInfoLength),
        .port = parts.nPort,
    };
}

} // namespace hexpane
