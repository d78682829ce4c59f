#pragma once

#include <cstdint>

namespace hexpane {

// IPv4 addresses from start to end, both included.
struct CidrRange {
    uint32_t start = 0;
    uint32_t end = 0;
};

// Takes "address/dotted mask" of at most 255 characters. Gives 0, or for any other text 1 with the range untouched.
int32_t ParseCidrRange(CidrRange& range, const char* text);

} // namespace hexpane
