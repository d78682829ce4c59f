#pragma once

#include <cstddef>
#include <cstdint>

// A list in the image is one block:
//
//     u8 version
//     4 x { u32 count, count x HashLocation }   normalized URLs, full URLs, exact hosts, domains; each sorted by key
//     2 x { u32 count, count x u64 }            the trees of exact-host patterns and of domain patterns
//     wide strings                              names
//     narrow strings                            path patterns: the labels that hold "*" among other characters
//
// The info of a HashLocation, of which look-ups read the name index only:
//
//     | 31 set | 29 named | 28 numeric | 16 and up: length of the key text, ORed over the flags | 0-15 name index |
//
// A tree is laid out as BuildTree.h draws it, and its leaves take no block. The way down from the root follows the
// labels from left to right. A label's key is its hash, or 0 for a wildcard, so wildcards come first in their block.
// The info of a pair:
//
//     | 31 leaf | 30 path pattern | 28 numeric | 27 several stars | 16-26 pattern index | 0-15 name index of a leaf, |
//     |         |                 |            |                  |                     |      else the child block  |
namespace hexpane::net_locations {

inline constexpr uint8_t kVersion = 4;

inline constexpr uint64_t kIndexMask = 0xFFFF;
inline constexpr uint64_t kNumeric = 1U << 28;

inline constexpr int kLengthShift = 16;
inline constexpr uint64_t kNamed = 1U << 29;
inline constexpr uint64_t kEntry = 1U << 31;

inline constexpr uint64_t kWildcardKey = 0;
inline constexpr int kPatternShift = 16;
inline constexpr uint64_t kPatternMask = 0x7FF;
inline constexpr uint64_t kMultiStar = 1U << 27;
inline constexpr uint64_t kPathPattern = 1U << 30;
inline constexpr uint64_t kLeaf = 1U << 31;

// As many as a name in the DNS can have. It bounds the depth of a walk.
inline constexpr size_t kMaxPatternLabels = 127;

} // namespace hexpane::net_locations
