#pragma once

#include <cstdint>

namespace hexpane {

// How often a guard, on any thread, has caught a lack of memory. Work that has carried on behind inner guards learns
// from a change that its result may rest on less than it should.
uint32_t MemoryShortageCount() noexcept;

} // namespace hexpane
