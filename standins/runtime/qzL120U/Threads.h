#pragma once

#include <hexpane/RuntimeExports.h>

namespace hexpane::standin {

// Starts a thread, and keeps the module that holds the address loaded until the body has returned.
HANDLE StartThread(qzThreadBody body, void* context, const void* addressInModule);

} // namespace hexpane::standin
