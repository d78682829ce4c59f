#pragma once

#include <cstddef>

namespace hexpane::test {

// Calls an operation by its number, as a caller without our headers would. The arguments must have their exact types.
template <class Result, class... Arguments>
[[clang::no_sanitize("function")]] Result CallSlot(void* object, size_t slot, Arguments... arguments)
{
    using Operation = Result (*)(void*, Arguments...);
    return (*static_cast<Operation**>(object))[slot](object, arguments...);
}

} // namespace hexpane::test
