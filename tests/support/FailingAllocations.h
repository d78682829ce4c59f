#pragma once

#include <cstddef>

namespace hexpane::test {

// While it lives, the calling thread's allocation that comes after `passing` others throws std::bad_alloc, once, as
// on a machine whose memory has just run out. Only a program that links failing_allocations replaces its allocator
// so; code in another module allocates as usual.
class AllocationFailure {
public:
    explicit AllocationFailure(size_t passing = 0);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    bool Happened() const;
};

// Counts the calling thread's allocations while it lives: a measure of work that other work on the machine leaves
// alone. The same program link applies.
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    size_t Now() const;
};

} // namespace hexpane::test
