#pragma once

#include <windows.h>
#include <delayimp.h>

namespace hexpane {

// The shared runtime is a delayed import only so that an isolated product can say where it comes from (Isolation.h).
// This object loads it at once, and so must be the first of the module's globals.
class CDelayLoader {
public:
    CDelayLoader() { Install(); }
    ~CDelayLoader();
    CDelayLoader(const CDelayLoader&) = delete;
    CDelayLoader& operator=(const CDelayLoader&) = delete;

private:
    // Without the runtime this raises the delayed-import loader's structured exception, on which Windows fails the
    // module's load.
    void Install();

    static FARPROC WINAPI OnDelayLoadNotify(unsigned notification, DelayLoadInfo* information);

    PfnDliHook m_previousNotifyHook = nullptr;
    PfnDliHook m_previousFailureHook = nullptr;
};

} // namespace hexpane
