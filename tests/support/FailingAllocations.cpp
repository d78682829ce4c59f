#include "tests/support/FailingAllocations.h"

#include <cstdlib>
#include <new>
#include <optional>

namespace hexpane::test {
namespace {

// How many allocations pass before one fails; nothing when none is to fail.
thread_local std::optional<size_t> t_passing;
thread_local bool t_failed = false;
thread_local std::optional<size_t> t_allocations;

} // namespace

AllocationFailure::AllocationFailure(size_t passing)
{
    t_passing = passing;
    t_failed = false;
}

AllocationFailure::~AllocationFailure()
{
    t_passing.reset();
}

bool AllocationFailure::Happened() const
{
    return t_failed;
}

AllocationCount::AllocationCount()
{
    t_allocations = 0;
}

AllocationCount::~AllocationCount()
{
    t_allocations.reset();
}

size_t AllocationCount::Now() const
{
    return t_allocations.value_or(0);
}

} // namespace hexpane::test

// The other forms of new (arrays, no-throw) come here through the standard library.
void* operator new(std::size_t size)
{
    using namespace hexpane::test;
    if (t_allocations)
        ++*t_allocations;
    if (t_passing && (*t_passing)-- == 0) {
        t_passing.reset();
        t_failed = true;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
