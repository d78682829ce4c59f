#pragma once

#include "phishing/storage/AbortEvent.h"
#include "phishing/storage/BuildTree.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace hexpane {

class MemoryFile;

// A trie of lower-case letter patterns, each with an id of 15 bits. Texts are compared as they are.
// Once it is read or compiled, any number of threads may search it.
class TDLetterSearch {
public:
    // Whether a pattern occurs in the text; `id` is then that of the longest one at the first place where any does.
    bool FindInString(std::wstring_view text, uint32_t& id) const;
    bool Find(const wchar_t* text, uint32_t& id) const;

    // Whether the text begins with a pattern, starting from that block of the trie.
    bool Walk(std::wstring_view text, size_t block, uint32_t& id) const;

    // Whether nothing was read or compiled, so that there is no point in searching.
    bool IsEmpty() const { return m_cells.empty(); }

    bool Read(MemoryFile& file);
    bool Write(MemoryFile& file) const;

    // A pattern that is added twice keeps its first id. Searches see it after Compile.
    void Add(std::wstring_view pattern, uint32_t id);
    bool WasAddedTo() const { return m_buildFailed || !m_nodes.IsEmpty(); }

    // False when nothing was added, when aborted, when memory ran out for a pattern, and when an id or the trie's size
    // outgrows the format.
    bool Compile(AbortEvent abort = {});
    void Clear();

private:
    std::vector<uint16_t> m_cells;
    BuildTree<uint16_t, uint32_t> m_nodes; // letters and ids
    bool m_buildFailed = false;
};

} // namespace hexpane
