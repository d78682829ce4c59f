#include "standins/runtime/qzL120U/Threads.h"

#include "base/platform/Handles.h"

#include <memory>

namespace hexpane {
namespace {

struct ThreadStart {
    qzThreadBody body;
    void* context;
    UniqueModule pin;
};

DWORD WINAPI RunThread(void* parameter)
{
    const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(parameter));
    return start->body(start->context);
}

} // namespace

HANDLE standin::StartThread(qzThreadBody body, void* context, const void* addressInModule)
{
    // The last step of a thread may unload its module, and with it this library, whose code the thread is running.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<const wchar_t*>(&RunThread), &self);

    std::unique_ptr<ThreadStart> start(new (std::nothrow) ThreadStart{body, context, {}});
    if (!start || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                      static_cast<const wchar_t*>(addressInModule), start->pin.Put()))
        return nullptr;

    const HANDLE thread = CreateThread(nullptr, 0, RunThread, start.get(), 0, nullptr);
    if (thread)
        std::ignore = start.release();
    return thread;
}

HANDLE qzThreadStart(qzThreadBody body, void* context)
{
    return standin::StartThread(body, context, reinterpret_cast<const void*>(body));
}

} // namespace hexpane
