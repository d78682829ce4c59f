#pragma once

#include <hexpane/RuntimeExports.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

// Thin classes over the exports of the shared runtime. They are compiled into their user: only qzRefCounted crosses.
namespace hexpane {

// A lock that the thread holding it may take again.
class qzCriticalSection {
public:
    qzCriticalSection() { qzLockInitialize(&m_storage); }
    ~qzCriticalSection() { qzLockDelete(&m_storage); }
    qzCriticalSection(const qzCriticalSection&) = delete;
    qzCriticalSection& operator=(const qzCriticalSection&) = delete;

    void Enter() { qzLockEnter(&m_storage); }
    void Leave() { qzLockLeave(&m_storage); }

private:
    qzLockStorage m_storage;
};

class [[nodiscard]] qzScopedLock {
public:
    explicit qzScopedLock(qzCriticalSection& lock) : m_lock(lock) { m_lock.Enter(); }
    ~qzScopedLock() { m_lock.Leave(); }
    qzScopedLock(const qzScopedLock&) = delete;
    qzScopedLock& operator=(const qzScopedLock&) = delete;

private:
    qzCriticalSection& m_lock;
};

class qzEvent {
public:
    enum class ResetMode { Automatic, Manual };

    qzEvent() = default;
    ~qzEvent() { Close(); }
    qzEvent(const qzEvent&) = delete;
    qzEvent& operator=(const qzEvent&) = delete;

    bool Create(ResetMode mode) { return CreateOrOpen(nullptr, mode, EVENT_ALL_ACCESS); }

    bool CreateOrOpen(const wchar_t* name, ResetMode mode, DWORD access)
    {
        Close();
        m_handle = qzEventCreate(mode == ResetMode::Manual, name, access);
        return IsValid();
    }

    void Close()
    {
        if (m_handle)
            CloseHandle(std::exchange(m_handle, nullptr));
    }

    bool Set() { return SetEvent(m_handle); }
    bool Reset() { return ResetEvent(m_handle); }
    bool IsSignalled() const { return WaitForSingleObject(m_handle, 0) == WAIT_OBJECT_0; }
    bool IsValid() const { return m_handle != nullptr; }
    HANDLE Handle() const { return m_handle; }

private:
    HANDLE m_handle = nullptr;
};

// See qzMessageWaitForAny.
inline DWORD qzMessageWait(std::initializer_list<HANDLE> handles, DWORD milliseconds)
{
    return qzMessageWaitForAny(handles.begin(), static_cast<uint32_t>(handles.size()), milliseconds);
}

inline DWORD qzMessageWait(HANDLE handle, DWORD milliseconds)
{
    return qzMessageWaitForAny(&handle, 1, milliseconds);
}

// A thread whose body is Run. The derived class sees to it that the object outlives the body.
class qzThread {
public:
    qzThread() = default;
    qzThread(const qzThread&) = delete;
    qzThread& operator=(const qzThread&) = delete;

    // Fails while an earlier body is still running.
    bool Create()
    {
        if (IsRunning())
            return false;
        Close();
        InterlockedExchange(&m_stopRequested, FALSE);
        m_thread = qzThreadStart([](void* self) { return static_cast<qzThread*>(self)->Run(); }, this);
        return m_thread != nullptr;
    }

    void RequestStop() { InterlockedExchange(&m_stopRequested, TRUE); }
    bool IsRunning() const { return !WaitForExit(0); }

    // True at once for a thread that was never started.
    bool WaitForExit(DWORD milliseconds = INFINITE) const
    {
        return !m_thread || WaitForSingleObject(m_thread, milliseconds) == WAIT_OBJECT_0;
    }

protected:
    ~qzThread() { Close(); }

    virtual uint32_t Run() = 0;
    bool IsStopRequested() { return InterlockedOr(&m_stopRequested, 0) != FALSE; }

private:
    void Close()
    {
        if (m_thread)
            CloseHandle(std::exchange(m_thread, nullptr));
    }

    HANDLE m_thread = nullptr;
    LONG m_stopRequested = FALSE;
};

// A work item. It is born without a reference, and its last Release calls Destroy.
class qzRefCounted {
public:
    qzRefCounted(const qzRefCounted&) = delete;
    qzRefCounted& operator=(const qzRefCounted&) = delete;

    virtual void Destroy() = 0;          // 0: the destructor slot
    virtual void Run(HANDLE cancel) = 0; // 1

    uint64_t AddRef() { return InterlockedIncrement64(&m_references); }

    uint64_t Release()
    {
        const uint64_t left = InterlockedDecrement64(&m_references);
        if (left == 0)
            Destroy();
        return left;
    }

protected:
    qzRefCounted() = default;
    ~qzRefCounted() = default;

private:
    LONG64 m_references = 0;
};

// One thread that runs a queue of work items in order. Every operation, destruction included, may come from any thread,
// the worker's own among them.
class qzWorkerThread {
public:
    qzWorkerThread() : m_state(qzWorkerCreate(&kInThisModule)) {}
    ~qzWorkerThread() { qzWorkerDestroy(m_state); }
    qzWorkerThread(const qzWorkerThread&) = delete;
    qzWorkerThread& operator=(const qzWorkerThread&) = delete;

    // Also takes back a stop that has not happened yet.
    bool Start() { return qzWorkerStart(m_state); }

    // Ends the thread after the item that it is running, and waits for that unless called by that item. Queued items
    // stay for the next Start. It is harmless when the worker is not running.
    bool Stop() { return qzWorkerStop(m_state); }

    // Lets the thread end once its queue is empty, and does not wait.
    void StopWhenIdle() { qzWorkerStopWhenIdle(m_state); }

    // False as soon as either stop has been asked for.
    bool IsRunning() const { return qzWorkerIsRunning(m_state); }

    // Holds the item until it has run. Without a cancel handle it is given one that is never signalled.
    bool Queue(qzRefCounted* item, HANDLE cancel = nullptr) { return qzWorkerQueue(m_state, item, cancel); }

    // Releases the queued items without running them.
    void DiscardQueue() { qzWorkerDiscardQueue(m_state); }

private:
    static constexpr char kInThisModule = 0;

    qzWorkerState* const m_state; // null when memory was short: then nothing starts or is queued
};

// Keeps a loaded module and frees it at the end.
class qzModuleHolder {
public:
    explicit qzModuleHolder(HMODULE module = nullptr) : m_module(module) {}
    ~qzModuleHolder() { Reset(); }
    qzModuleHolder(const qzModuleHolder&) = delete;
    qzModuleHolder& operator=(const qzModuleHolder&) = delete;

    void Reset(HMODULE module = nullptr)
    {
        if (const HMODULE old = std::exchange(m_module, module))
            FreeLibrary(old);
    }

    HMODULE Get() const { return m_module; }
    explicit operator bool() const { return m_module != nullptr; }

private:
    HMODULE m_module;
};

// The two texts that describe a caught exception. It allocates nothing, since the exception may be std::bad_alloc.
class qzExceptionReport {
public:
    explicit qzExceptionReport(const qzExceptionDetails& details)
    {
        qzFormatExceptionReport(&details, m_summary, ARRAYSIZE(m_summary), m_report, ARRAYSIZE(m_report));
    }

    const wchar_t* Summary() const { return m_summary; }
    const wchar_t* Report() const { return m_report; }

private:
    wchar_t m_summary[128];
    wchar_t m_report[768];
};

namespace detail {

// Calls an export that fills a buffer. The text is left alone when the export fails.
template <class Fill>
bool qzReadText(std::wstring& text, Fill fill)
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const uint32_t needed = fill(buffer.data(), static_cast<uint32_t>(buffer.size()));
        if (needed == 0)
            return false;
        if (needed <= buffer.size()) {
            text.assign(buffer, 0, needed - 1);
            return true;
        }
        buffer.resize(needed);
    }
}

} // namespace detail

inline bool qzExpandPathVariable(const wchar_t* path, std::wstring& expanded)
{
    return detail::qzReadText(expanded,
                              [&](wchar_t* buffer, uint32_t size) { return qzExpandPath(path, buffer, size); });
}

inline bool qzFindLocalizedFile(const wchar_t* folder, const wchar_t* fileName, std::wstring& path)
{
    return detail::qzReadText(
        path, [&](wchar_t* buffer, uint32_t size) { return qzLocalizePath(folder, fileName, buffer, size); });
}

inline bool qzFormatString(std::wstring& text, const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool formatted = detail::qzReadText(
        text, [&](wchar_t* buffer, uint32_t size) { return qzFormatText(format, arguments, buffer, size); });
    va_end(arguments);
    return formatted;
}

} // namespace hexpane
