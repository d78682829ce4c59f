#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace hexpane {

// One token of a text. All zero in the entry that ends a list.
struct WordEntry {
    uint64_t key;      // CityHash64 of the token's UTF-8 bytes
    uint32_t position; // of its first unit in the text
    uint8_t length;    // in UTF-16 units

    bool operator==(const WordEntry&) const = default;
};

// The tokens of a text, in order. The capacity is a limit, of which the last slot stays free; memory is taken only for
// the entries that are there. A list that was never given a capacity accepts nothing.
class WordHashList {
public:
    static constexpr size_t kMinCapacity = 16;

    WordHashList() = default;
    explicit WordHashList(size_t capacity) { Init(capacity); }

    bool Init(size_t capacity);
    void Clear();

    // Makes room for that many more entries, as far as the capacity allows them.
    void Reserve(size_t entries);

    // False when the list is full. Throws when memory runs out.
    bool Add(uint64_t key, size_t position, uint8_t length);

    // These give false when memory runs out. Append raises the capacity by what it adds.
    bool Append(const WordHashList& other, size_t positionOffset);
    bool Assign(const WordHashList& other);

    // Null beyond the last entry.
    const WordEntry* Get(size_t index) const { return index < m_entries.size() ? &m_entries[index] : nullptr; }

    size_t Count() const { return m_entries.size(); }
    bool IsValid() const { return m_capacity != 0; }
    std::span<const WordEntry> Entries() const { return m_entries; }

private:
    std::vector<WordEntry> m_entries;
    size_t m_capacity = 0;
};

// Adds the text's words, in pieces of at most 16 units, its punctuation marks and the end entry, as far as the list
// has room. Every CR and every LF is a line break. The word count is 1 plus the whitespace units behind the first
// unit that is none, or 0 without such a unit.
void HashWords(std::wstring_view text, WordHashList& list, uint32_t& lineBreaks, uint32_t& words, bool lowerCase);

// A list of the usual capacity, one entry a unit, for a caller that has no use for the counts.
WordHashList HashWords(std::wstring_view text, bool lowerCase);

} // namespace hexpane
