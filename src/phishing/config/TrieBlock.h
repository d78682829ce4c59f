#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace hexpane {

// Searches pairs of cells (key, info), which are sorted by key. Gives the info that goes with a key.
template <class Cell>
std::optional<Cell> FindPair(std::span<const Cell> pairs, Cell key)
{
    size_t count = pairs.size() / 2;
    if (count == 0)
        return std::nullopt;

    // The keys of a page's words are as good as random, so this is written to compile without a branch on them.
    const Cell* pair = pairs.data();
    while (count > 1) {
        const size_t half = count / 2;
        pair += pair[2 * half] <= key ? 2 * half : 0;
        count -= half;
    }
    return pair[0] == key ? std::optional(pair[1]) : std::nullopt;
}

// The pairs of the block at an index within the array. Nothing when there are fewer than its count says.
template <class Cell>
std::optional<std::span<const Cell>> PairsOfBlock(std::span<const Cell> cells, size_t block)
{
    const size_t count = static_cast<uint32_t>(cells[block]);
    if (2 * count >= cells.size() - block)
        return std::nullopt;
    return cells.subspan(block + 1, 2 * count);
}

// Whether two neighbouring pairs have the same key, other than 0.
template <class Cell>
bool HasRepeatedKey(std::span<const Cell> pairs)
{
    for (size_t key = 2; key < pairs.size(); key += 2) {
        if (pairs[key] != 0 && pairs[key] == pairs[key - 2])
            return true;
    }
    return false;
}

// In a word or letter trie, a first pair with the key 0 says that an entry ends at this block. Gives its info.
template <class Cell>
std::optional<Cell> EndOfEntry(std::span<const Cell> cells, size_t block)
{
    if (block + 2 >= cells.size() || static_cast<uint32_t>(cells[block]) == 0 || cells[block + 1] != 0)
        return std::nullopt;
    return cells[block + 2];
}

} // namespace hexpane
