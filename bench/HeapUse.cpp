/*
 * Replaces the program's operator new and delete, which report the size of each block to the
 * living HeapUse through a global pointer, and otherwise just allocate and free.
 */
#include "bench/HeapUse.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace hexpane::bench {
namespace {

HeapUse* g_heapUse = nullptr;

} // namespace

HeapUse::HeapUse()
{
    g_heapUse = this;
}

HeapUse::~HeapUse()
{
    g_heapUse = nullptr;
}

void HeapUse::Count(void* block, int sign)
{
    m_now += sign * static_cast<ptrdiff_t>(_msize(block));
    m_peak = std::max(m_peak, m_now);
}

} // namespace hexpane::bench

void* operator new(size_t size)
{
    // malloc may give null for zero bytes, which would pass for a failure here.
    void* block = std::malloc(std::max<size_t>(size, 1));
    if (!block)
        throw std::bad_alloc();
    if (hexpane::bench::g_heapUse)
        hexpane::bench::g_heapUse->Count(block, 1);
    return block;
}

void operator delete(void* block) noexcept
{
    // Counted before the free, as _msize needs a live block.
    if (hexpane::bench::g_heapUse && block)
        hexpane::bench::g_heapUse->Count(block, -1);
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    operator delete(block);
}
