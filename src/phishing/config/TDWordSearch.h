#pragma once

#include "phishing/storage/AbortEvent.h"
#include "phishing/storage/BuildTree.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace hexpane {

class MemoryFile;
class WordHashList;

// A trie of phrases, each a sequence of word hashes with an id of 15 bits.
// Once it is read or compiled, any number of threads may search it.
class TDWordSearch {
public:
    // Whether the words from that position on begin with a phrase; `id` is then that of the longest. `walked` is the
    // number of words followed down the trie: more than the phrase has, when a longer one began to match.
    bool Match(const WordHashList& words, size_t position, uint32_t& id, uint32_t& walked) const;

    // The same from any block of the trie, counting on from `walked`.
    bool Find(const WordHashList& words, size_t position, uint32_t& id, uint32_t& walked, size_t block) const;

    // Whether nothing was read or compiled, so that there is no point in searching.
    bool IsEmpty() const { return m_cells.empty(); }

    bool Read(MemoryFile& file);
    bool Write(MemoryFile& file) const;

    // A phrase that is added twice keeps its first id. Searches see it after Compile.
    void Add(std::wstring_view phrase, uint32_t id);
    bool WasAddedTo() const { return !m_nodes.IsEmpty(); }

    // False when nothing was added, when aborted, and when an id or the trie's size outgrows the format.
    bool Compile(AbortEvent abort = {});
    void Clear();

    // A self-check for a builder: true when a block holds the same word twice.
    bool Validate() const;

private:
    struct Word {
        uint8_t length;
        uint32_t id;
    };

    std::vector<uint64_t> m_cells;
    uint32_t m_reserved = 0;
    BuildTree<uint64_t, Word> m_nodes;
};

} // namespace hexpane
