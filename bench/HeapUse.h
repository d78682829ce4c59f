#pragma once

#include <cstddef>

namespace hexpane::bench {

// What is held through operator new while one of these lives, of which there is one at a time. Blocks that were there
// before count when they are released, so the figures are only right for a thread that runs alone.
class HeapUse {
public:
    HeapUse();
    ~HeapUse();
    HeapUse(const HeapUse&) = delete;
    HeapUse& operator=(const HeapUse&) = delete;

    ptrdiff_t Now() const { return m_now; }
    ptrdiff_t Peak() const { return m_peak; }

    void Count(void* block, int sign);

private:
    ptrdiff_t m_now = 0;
    ptrdiff_t m_peak = 0;
};

} // namespace hexpane::bench
