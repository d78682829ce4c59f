#include "base/platform/CriticalSection.h"
#include "base/platform/Handles.h"
#include "base/platform/RefPtr.h"
#include "standins/runtime/Profile.h"
#include "standins/runtime/qzL120U/NoThrow.h"
#include "standins/runtime/qzL120U/Threads.h"

#include <hexpane/Runtime.h>

#include <atomic>
#include <list>
#include <mutex>
#include <optional>

namespace hexpane {
namespace {

// The work items, of all workers, that are queued or running.
SRWLOCK g_workLock;
CONDITION_VARIABLE g_workDone;
uint32_t g_unfinishedWork;

void CountWork(int change)
{
    AcquireSRWLockExclusive(&g_workLock);
    g_unfinishedWork += change;
    ReleaseSRWLockExclusive(&g_workLock);
    WakeAllConditionVariable(&g_workDone);
}

struct UnfinishedWork {
    UnfinishedWork() { CountWork(1); }
    UnfinishedWork(UnfinishedWork&&) noexcept { CountWork(1); }
    ~UnfinishedWork() { CountWork(-1); }
};

} // namespace

// Held by its qzWorkerThread and by its thread, either of which may be the last to let go.
struct qzWorkerState {
public:
    explicit qzWorkerState(const void* addressInModule) : m_addressInModule(addressInModule) {}

    void AddRef() { ++m_references; }

    void Release()
    {
        if (--m_references == 0)
            delete this;
    }

    bool Start()
    {
        const std::scoped_lock lock(m_lock);
        if (!m_wake || !m_neverSet)
            return false;

        if (m_state == State::Ended) {
            AddRef();
            UniqueHandle thread(standin::StartThread(RunThread, this, m_addressInModule));
            if (!thread) {
                --m_references;
                return false;
            }
            m_threadId = GetThreadId(thread.Get());
            m_thread = std::move(thread);
        }
        m_state = State::Running;
        return true;
    }

    bool Stop()
    {
        UniqueHandle thread;
        {
            const std::scoped_lock lock(m_lock);
            Ask(State::Stopping);
            if (!m_thread || m_threadId == GetCurrentThreadId())
                return true;
            if (!DuplicateHandle(GetCurrentProcess(), m_thread.Get(), GetCurrentProcess(), thread.Put(), SYNCHRONIZE,
                                 FALSE, 0))
                return false;
        }
        // A Start on another thread takes the stop back, and then there is nothing more to wait for.
        constexpr DWORD kLookEvery = 50;
        while (WaitForSingleObject(thread.Get(), kLookEvery) == WAIT_TIMEOUT && !IsRunning()) {
        }
        return true;
    }

    void StopWhenIdle()
    {
        const std::scoped_lock lock(m_lock);
        if (m_state == State::Running)
            Ask(State::Draining);
    }

    bool IsRunning()
    {
        const std::scoped_lock lock(m_lock);
        return m_state == State::Running;
    }

    void Queue(qzRefCounted* item, HANDLE cancel)
    {
        const std::scoped_lock lock(m_lock);
        m_queue.push_back({item, cancel ? cancel : m_neverSet.Get()});
        SetEvent(m_wake.Get());
    }

    void DiscardQueue()
    {
        // An item's destruction may call back, so it happens outside the lock.
        std::list<Entry> discarded;
        const std::scoped_lock lock(m_lock);
        discarded.swap(m_queue);
    }

private:
    enum class State { Ended, Running, Draining, Stopping };

    struct Entry {
        RefPtr<qzRefCounted> item;
        HANDLE cancel;
        UnfinishedWork counted{};
    };

    void Ask(State stop)
    {
        if (m_state != State::Ended)
            m_state = stop;
        SetEvent(m_wake.Get());
    }

    // Waits for the next entry. Nothing means that the thread is to end.
    std::optional<Entry> Next()
    {
        for (;; WaitForSingleObject(m_wake.Get(), INFINITE)) {
            const std::scoped_lock lock(m_lock);
            if (m_state == State::Stopping || (m_state == State::Draining && m_queue.empty())) {
                m_state = State::Ended;
                return std::nullopt;
            }
            if (!m_queue.empty()) {
                Entry next = std::move(m_queue.front());
                m_queue.pop_front();
                return next;
            }
        }
    }

    static uint32_t RunThread(void* context)
    {
        const auto self = RefPtr<qzWorkerState>::Adopt(static_cast<qzWorkerState*>(context));
        while (const std::optional<Entry> next = self->Next())
            next->item->Run(next->cancel);
        return 0;
    }

    const void* const m_addressInModule;
    const UniqueHandle m_wake{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    const UniqueHandle m_neverSet{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<uint32_t> m_references{1};

    CriticalSection m_lock;
    State m_state = State::Ended;
    std::list<Entry> m_queue;
    UniqueHandle m_thread;
    DWORD m_threadId = 0;
};

qzWorkerState* qzWorkerCreate(const void* addressInModule)
{
    return new (std::nothrow) qzWorkerState(addressInModule);
}

void qzWorkerDestroy(qzWorkerState* worker)
{
    if (!worker)
        return;
    worker->Stop();
    worker->DiscardQueue();
    worker->Release();
}

bool qzWorkerStart(qzWorkerState* worker)
{
    return worker && worker->Start();
}

bool qzWorkerStop(qzWorkerState* worker)
{
    return !worker || worker->Stop();
}

void qzWorkerStopWhenIdle(qzWorkerState* worker)
{
    if (worker)
        worker->StopWhenIdle();
}

bool qzWorkerIsRunning(qzWorkerState* worker)
{
    return worker && worker->IsRunning();
}

bool qzWorkerQueue(qzWorkerState* worker, qzRefCounted* item, HANDLE cancel)
{
    return worker && item && standin::NoThrow([&] { return worker->Queue(item, cancel), true; });
}

bool standin::qzStandInWaitForIdleWorkers(DWORD milliseconds)
{
    AcquireSRWLockExclusive(&g_workLock);
    while (g_unfinishedWork != 0 && SleepConditionVariableSRW(&g_workDone, &g_workLock, milliseconds, 0)) {
    }
    const bool idle = g_unfinishedWork == 0;
    ReleaseSRWLockExclusive(&g_workLock);
    return idle;
}

void qzWorkerDiscardQueue(qzWorkerState* worker)
{
    // An item may hold the last reference to the worker's owner.
    if (const RefPtr<qzWorkerState> held = worker)
        held->DiscardQueue();
}

} // namespace hexpane
