#pragma once

#include "base/platform/Handles.h"

namespace hexpane::standin {

using UniqueWindow = UniqueResource<HWND, DestroyWindow>;

// A visible window without a border or content. Chromium does the drawing; the module needs a place on the screen.
inline UniqueWindow MakePlainWindow(const wchar_t* className, DWORD style, const RECT& area, HWND parent = nullptr)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass); // fails, harmlessly, from the second time on

    UniqueWindow window(CreateWindowExW(0, className, L"", style, area.left, area.top, area.right - area.left,
                                        area.bottom - area.top, parent, nullptr, windowClass.hInstance, nullptr));
    ShowWindow(window.Get(), SW_SHOWNOACTIVATE);
    return window;
}

} // namespace hexpane::standin
