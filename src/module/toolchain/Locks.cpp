// The locks that the standard library and Boost take for local statics, locales and caches, in place of the POSIX
// threads library's. That one allocates a lock at its first use, ends the process when it cannot, and never frees it.
// These need no memory and no handle. They are seldom contended, so all share one system lock.

#include <windows.h>
#include <pthread.h>

namespace {

constinit SRWLOCK g_lock{};
constinit CONDITION_VARIABLE g_changed{};   // a mutex or a once-flag
constinit CONDITION_VARIABLE g_broadcast{}; // any condition

// Holds the shared lock. Whoever waits has a new look afterwards.
class Change {
public:
    Change() { AcquireSRWLockExclusive(&g_lock); }

    ~Change()
    {
        ReleaseSRWLockExclusive(&g_lock);
        WakeAllConditionVariable(&g_changed);
    }

    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;
};

void AwaitChange()
{
    SleepConditionVariableSRW(&g_changed, &g_lock, INFINITE, 0);
}

// A mutex that is held has its thread's id in the upper bits, and below them how often that thread has taken it. The
// initialisers of all kinds of mutex are negative.
constexpr int kOwnerShift = 31;
constexpr pthread_mutex_t kDepthMask = (pthread_mutex_t{1} << kOwnerShift) - 1;

void Take(pthread_mutex_t& mutex)
{
    const pthread_mutex_t self = pthread_mutex_t{GetCurrentThreadId()} << kOwnerShift;
    while (mutex > 0 && (mutex & ~kDepthMask) != self)
        AwaitChange();
    mutex = (mutex > 0 ? mutex : self) + 1;
}

void Leave(pthread_mutex_t& mutex)
{
    if ((--mutex & kDepthMask) == 0)
        mutex = PTHREAD_MUTEX_INITIALIZER;
}

enum OnceState : pthread_once_t { NotRun = PTHREAD_ONCE_INIT, Running, Done };

bool BeginOnce(pthread_once_t& state)
{
    const Change change;
    while (state == Running)
        AwaitChange();
    if (state == Done)
        return false;
    state = Running;
    return true;
}

} // namespace

int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t*)
{
    *mutex = PTHREAD_MUTEX_INITIALIZER;
    return 0;
}

int pthread_mutex_destroy(pthread_mutex_t*)
{
    return 0;
}

int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    const Change change;
    Take(*mutex);
    return 0;
}

int pthread_mutex_unlock(pthread_mutex_t* mutex)
{
    const Change change;
    Leave(*mutex);
    return 0;
}

// A broadcast on another condition ends the wait too, as it may: a caller has to look again in any case.
int pthread_cond_wait(pthread_cond_t*, pthread_mutex_t* mutex)
{
    const Change change;
    Leave(*mutex);
    WakeAllConditionVariable(&g_changed);
    SleepConditionVariableSRW(&g_broadcast, &g_lock, INFINITE, 0);
    Take(*mutex);
    return 0;
}

int pthread_cond_broadcast(pthread_cond_t*)
{
    WakeAllConditionVariable(&g_broadcast);
    return 0;
}

// The library's functions that come through here do not throw.
int pthread_once(pthread_once_t* state, void (*function)())
{
    if (BeginOnce(*state)) {
        function();
        const Change change;
        *state = Done;
    }
    return 0;
}
