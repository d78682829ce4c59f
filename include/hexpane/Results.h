#pragma once

#include <windows.h>

// The result codes that the product adds to Windows' own. A negative code is a failure; callers test only the sign
// unless an operation says otherwise.
namespace hexpane {

consteval HRESULT MakeResult(unsigned long code)
{
    return static_cast<HRESULT>(code);
}

// The object model.
inline constexpr HRESULT kOk = MakeResult(0x00010000);
inline constexpr HRESULT kNoInterface = MakeResult(0x80010200);
inline constexpr HRESULT kOutOfMemory = MakeResult(0x80010201);
inline constexpr HRESULT kBadArgument = MakeResult(0x80010203); // a null pointer or an unrecognised object id
inline constexpr HRESULT kLibraryNotFound = MakeResult(0x80010300);
inline constexpr HRESULT kExportMissing = MakeResult(0x80010302);
inline constexpr HRESULT kPathTooLong = MakeResult(0x80010303);
inline constexpr HRESULT kLibraryRefused = kPathTooLong; // the trust check shares this code
inline constexpr HRESULT kEventNotCreated = MakeResult(0x80010304);
inline constexpr HRESULT kNoRuntimeFolder = MakeResult(0x8001FFFF);

// A plug-in whose component is turned off in the settings.
inline constexpr HRESULT kComponentDisabled = MakeResult(0x80004027);

// The settings store.
inline constexpr HRESULT kSettingsKeyCreated = MakeResult(0x00010001);
inline constexpr HRESULT kSettingNotFound = MakeResult(0x80000100);
inline constexpr HRESULT kBufferTooSmall = MakeResult(0x80000200);

} // namespace hexpane
