#pragma once

namespace hexpane {

// A lock that the thread holding it may take again; hold it with std::scoped_lock. It takes the place of std::mutex,
// whose memory this toolchain never gives back.
class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void lock();
    void unlock();

private:
    [[maybe_unused]] void* m_storage[5];
};

} // namespace hexpane
