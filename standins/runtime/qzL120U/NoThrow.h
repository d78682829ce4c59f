#pragma once

#include <type_traits>

namespace hexpane::standin {

// Runs a body; an exception gives false, 0 or null. The module's own guard reports through this library, so the library
// cannot use it.
template <class Body>
std::invoke_result_t<Body> NoThrow(Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return std::invoke_result_t<Body>();
    }
}

} // namespace hexpane::standin
