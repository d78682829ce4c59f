#include "base/platform/Cancellation.h"

#include <windows.h>

namespace hexpane {

bool IsStopSignalled(WaitHandle handle, uint32_t waitMilliseconds)
{
    return WaitForSingleObject(handle, waitMilliseconds) != WAIT_TIMEOUT;
}

} // namespace hexpane
