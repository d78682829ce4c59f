#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hexpane {

// Version 1.1 of the published function. The configuration stores these keys in place of texts, so it cannot change.
uint64_t CityHash64(const void* bytes, size_t length);

inline uint64_t HashBytes(const void* bytes, size_t length)
{
    return CityHash64(bytes, length);
}

// Lower-casing and the conversion to UTF-8 are the caller's business.
inline uint64_t HashString(std::string_view text)
{
    return CityHash64(text.data(), text.size());
}

} // namespace hexpane
