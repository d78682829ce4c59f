#pragma once

#include <cstdint>

namespace hexpane {

// E_FAIL, for code that cannot include Windows' headers.
inline constexpr uint32_t kGeneralFailure = 0x80004005;

// Enters an HRESULT or a Windows error into the runtime's error log, with the address of the calling code.
void ReportErrorEvent(uint32_t code, const wchar_t* moduleName = nullptr);

} // namespace hexpane
