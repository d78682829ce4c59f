// The memory behind C++ exceptions, in place of the standard library's. That one ends the process when a thread's first
// exception finds no memory for the thread's state, and each load of the module loses its reserve, a TLS slot, and two
// handles for every thread that has thrown.

#include <cxxabi.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>

// As the Itanium C++ ABI lays it out.
struct __cxxabiv1::__cxa_eh_globals {
    void* caughtExceptions;
    unsigned uncaughtExceptions;
};

namespace {

// The library keeps its record of an exception directly before the thrown object. It needs 160 of these bytes.
constexpr size_t kHeaderSize = 256;

struct alignas(std::max_align_t) ReserveBlock {
    std::byte bytes[kHeaderSize + 128];
    std::atomic<bool> taken;
};

// For when the heap has nothing left. A thread holds one block for each exception that it is handling.
constinit ReserveBlock g_reserve[128]{};

// This file is compiled for the system's own thread-local storage, which the loader provides and takes back.
constinit thread_local abi::__cxa_eh_globals g_threadState{};

std::byte* Allocate(size_t size)
{
    if (void* block = std::calloc(1, size))
        return static_cast<std::byte*>(block);

    for (ReserveBlock& block : g_reserve) {
        if (size <= sizeof block.bytes && !block.taken.exchange(true))
            return static_cast<std::byte*>(std::memset(block.bytes, 0, size));
    }
    std::terminate();
}

void Free(void* block)
{
    const std::less<void*> before;
    if (before(block, std::begin(g_reserve)) || !before(block, std::end(g_reserve)))
        std::free(block);
    else
        static_cast<ReserveBlock*>(block)->taken = false;
}

} // namespace

namespace __cxxabiv1 {

void* __cxa_allocate_exception(size_t size) noexcept
{
    return Allocate(kHeaderSize + size) + kHeaderSize;
}

void __cxa_free_exception(void* thrown) noexcept
{
    Free(static_cast<std::byte*>(thrown) - kHeaderSize);
}

__cxa_dependent_exception* __cxa_allocate_dependent_exception() noexcept
{
    return reinterpret_cast<__cxa_dependent_exception*>(Allocate(kHeaderSize));
}

void __cxa_free_dependent_exception(__cxa_dependent_exception* exception) noexcept
{
    Free(exception);
}

__cxa_eh_globals* __cxa_get_globals() noexcept
{
    return &g_threadState;
}

__cxa_eh_globals* __cxa_get_globals_fast() noexcept
{
    return &g_threadState;
}

} // namespace __cxxabiv1
