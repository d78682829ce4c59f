#pragma once

#include <windows.h>

#include <string>

namespace hexpane {

// Online help is another process's business. Both operations block until that process has answered.
class vxOnlineHelpLauncher {
public:
    // The URL is left alone on failure.
    static HRESULT GetHelpURL(const wchar_t* topic, std::wstring& url);

    // Has the help opened for the caller's window, and brings it to the front.
    static HRESULT LaunchHelp(const wchar_t* topic, HWND window);
};

} // namespace hexpane
