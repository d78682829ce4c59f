#include "base/platform/CriticalSection.h"

#include <hexpane/RuntimeExports.h>

#include <new>

namespace hexpane {
namespace {

static_assert(sizeof(qzLockStorage) == sizeof(CriticalSection));

CriticalSection& AsLock(qzLockStorage* storage)
{
    return *std::launder(reinterpret_cast<CriticalSection*>(storage));
}

} // namespace

void qzLockInitialize(qzLockStorage* lock)
{
    new (lock) CriticalSection();
}

void qzLockDelete(qzLockStorage* lock)
{
    AsLock(lock).~CriticalSection();
}

void qzLockEnter(qzLockStorage* lock)
{
    AsLock(lock).lock();
}

void qzLockLeave(qzLockStorage* lock)
{
    AsLock(lock).unlock();
}

HANDLE qzEventCreate(bool manualReset, const wchar_t* name, DWORD access)
{
    return CreateEventExW(nullptr, name, manualReset ? CREATE_EVENT_MANUAL_RESET : 0, access);
}

DWORD qzMessageWaitForAny(const HANDLE* handles, uint32_t count, DWORD milliseconds)
{
    const ULONGLONG start = GetTickCount64();
    for (DWORD left = milliseconds;;) {
        const DWORD result = MsgWaitForMultipleObjects(count, handles, FALSE, left, QS_ALLINPUT);
        if (result != WAIT_OBJECT_0 + count)
            return result;

        for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
            if (message.message == WM_QUIT) {
                // That is for the thread's own message loop.
                PostQuitMessage(static_cast<int>(message.wParam));
                return WaitForMultipleObjects(count, handles, FALSE, left);
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }

        if (milliseconds != INFINITE) {
            const ULONGLONG elapsed = GetTickCount64() - start;
            if (elapsed >= milliseconds)
                return WaitForMultipleObjects(count, handles, FALSE, 0);
            left = milliseconds - static_cast<DWORD>(elapsed);
        }
    }
}

} // namespace hexpane
