#pragma once

#include <windows.h>

namespace hexpane {

// A Windows error as a result code: 0x8007 and its low 16 bits, unless it is 0 or a failure code already.
inline HRESULT ResultFromError(DWORD error)
{
    return HRESULT_FROM_WIN32(error);
}

// The thread's last error as a result code that is a failure even when the failing call set none.
inline HRESULT LastErrorAsFailure()
{
    const DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? E_FAIL : ResultFromError(error);
}

// For a call that must both succeed and give an object: its failure code, or E_FAIL when it reported success.
inline HRESULT AsFailure(HRESULT result)
{
    return FAILED(result) ? result : E_FAIL;
}

} // namespace hexpane
