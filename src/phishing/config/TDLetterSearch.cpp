#include "phishing/config/TDLetterSearch.h"

#include "base/diagnostics/Trace.h"
#include "base/text/Characters.h"
#include "phishing/config/TrieBlock.h"
#include "phishing/storage/Record.h"

// The record:  u8 version | u32 count | count x u16 cells
//
// The cells are laid out as BuildTree.h draws it, and a leaf takes a block. A pair is a UTF-16 unit and
//
//     | 15 leaf | 0-14 the id of a leaf, else the child block |
//
// A pattern ends with a leaf whose letter is 0, which comes first in its block.
namespace hexpane {
namespace {

constexpr uint8_t kVersion = 1;
constexpr uint16_t kEndOfPattern = 0;
constexpr uint32_t kIndexMask = 0x7FFF;
constexpr uint32_t kLeaf = 0x8000;

} // namespace

bool TDLetterSearch::Find(const wchar_t* text, uint32_t& id) const
{
    if (!text) {
        Trace(Severity::Error, L"There is no text to search for letters");
        return false;
    }
    return FindInString(text, id);
}

bool TDLetterSearch::FindInString(std::wstring_view text, uint32_t& id) const
{
    if (IsEmpty())
        return false;

    for (; !text.empty(); text.remove_prefix(1)) {
        if (Walk(text, 0, id))
            return true;
    }
    return false;
}

bool TDLetterSearch::Walk(std::wstring_view text, size_t block, uint32_t& id) const
{
    const std::span<const uint16_t> cells = m_cells;
    for (bool found = false;; text.remove_prefix(1)) {
        if (block >= cells.size()) {
            Trace(Severity::Error, L"There is no block {} in a letter trie of {} cells", block, cells.size());
            return found;
        }

        const std::optional<uint16_t> end = EndOfEntry(cells, block);
        if (end) {
            id = *end & kIndexMask;
            found = true;
        }
        if (text.empty())
            return found;

        const auto pairs = PairsOfBlock(cells, block);
        if (!pairs) {
            Trace(Severity::Error, L"Block {} runs past the end of a letter trie of {} cells", block, cells.size());
            return found;
        }
        const std::optional<uint16_t> info = FindPair(pairs->subspan(end ? 2 : 0), static_cast<uint16_t>(text.front()));
        if (!info)
            return found;
        if (*info & kLeaf) {
            id = *info & kIndexMask;
            return true;
        }

        // Children lie behind their parent, so a walk that only goes forward loses nothing and must end.
        if (*info <= block) {
            Trace(Severity::Error, L"A letter in block {} of a letter trie leads back", block);
            return found;
        }
        block = *info;
    }
}

bool TDLetterSearch::Read(MemoryFile& file)
{
    RecordReader record(file, "TDLetterSearch::Read");
    uint32_t count = 0;
    return record.Version(kVersion) && record.Fields(count) && (count == 0 || record.Array(m_cells, count));
}

bool TDLetterSearch::Write(MemoryFile& file) const
{
    RecordWriter record(file, "TDLetterSearch::Write");
    return record.Version(kVersion) && record.Fields(m_cells);
}

void TDLetterSearch::Add(std::wstring_view pattern, uint32_t id)
{
    const bool added = Guarded([&] {
        size_t node = m_nodes.Root();
        for (const wchar_t letter : pattern.substr(0, pattern.find(L'\0')))
            node = m_nodes.Insert(node, static_cast<uint16_t>(AsciiToLower(letter)), id);
        m_nodes.Insert(node, kEndOfPattern, id);
    });
    if (!added) {
        // Half a pattern would match more than the whole one.
        m_buildFailed = true;
        Trace(Severity::Error, L"Cannot add the letter pattern {}", pattern);
    }
}

bool TDLetterSearch::Compile(AbortEvent abort)
{
    if (m_nodes.IsEmpty() || m_buildFailed || abort.IsSet())
        return false;

    return Guarded(false, [&] {
        bool idsFit = true;
        const auto makePair = [&](uint16_t letter, uint32_t id, std::optional<size_t> childBlock) {
            idsFit &= id <= kIndexMask;
            return std::pair(letter, childBlock.value_or(kLeaf | id));
        };
        auto cells = m_nodes.Flatten<uint16_t>(LeafBlocks::Yes, kIndexMask + 1, makePair);
        if (!cells || !idsFit) {
            Trace(Severity::Error, L"The patterns or their ids outgrow a letter trie");
            return false;
        }
        if (abort.IsSet())
            return false;
        m_cells = std::move(*cells);
        return true;
    });
}

void TDLetterSearch::Clear()
{
    *this = {};
}

} // namespace hexpane
