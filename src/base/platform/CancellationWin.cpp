#include "base/platform/Cancellation.h"

#include <windows.h>

namespace hexpane {

bool IsStopSignalled(WaitHandle handle)
{
    return WaitForSingleObject(handle, 0) != WAIT_TIMEOUT;
}

} // namespace hexpane
