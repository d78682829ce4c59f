#include "phishing/config/TDWordSearch.h"

#include "base/diagnostics/Trace.h"
#include "base/text/WordHashList.h"
#include "phishing/config/TrieBlock.h"
#include "phishing/storage/Record.h"

// The record:  u8 version | u32 count | count x u64 cells | u32 reserved
//
// The cells are laid out as BuildTree.h draws it, and a leaf takes a block. A pair is the hash of a word and
//
//     | 31 leaf | 8-22 the id of a leaf, else the child block | 0-7 length of the word |
//
// A phrase ends with a leaf whose key is 0, which comes first in its block.
namespace hexpane {
namespace {

constexpr uint8_t kVersion = 2;
constexpr int kIndexShift = 8;
constexpr uint32_t kIndexMask = 0x7FFF;
constexpr uint64_t kLeaf = 1U << 31;

uint32_t IndexIn(uint64_t info)
{
    return info >> kIndexShift & kIndexMask;
}

} // namespace

bool TDWordSearch::Match(const WordHashList& words, size_t position, uint32_t& id, uint32_t& walked) const
{
    walked = 0;
    return Find(words, position, id, walked, 0);
}

bool TDWordSearch::Find(const WordHashList& words, size_t position, uint32_t& id, uint32_t& walked, size_t block) const
{
    const std::span<const uint64_t> cells = m_cells;
    for (bool found = false;; ++position) {
        const WordEntry* word = words.Get(position);
        if (!word || block >= cells.size()) {
            Trace(Severity::Error, L"There is no word {} of {}, or no block {} in a word trie of {} cells", position,
                  words.Count(), block, cells.size());
            return found;
        }

        const std::optional<uint64_t> end = EndOfEntry(cells, block);
        if (end) {
            id = IndexIn(*end);
            found = true;
        }

        const auto pairs = PairsOfBlock(cells, block);
        if (!pairs) {
            Trace(Severity::Error, L"Block {} runs past the end of a word trie of {} cells", block, cells.size());
            return found;
        }
        const std::optional<uint64_t> info = FindPair(pairs->subspan(end ? 2 : 0), word->key);
        if (!info)
            return found;
        ++walked;

        // Children lie behind their parent, so a walk that only goes forward loses nothing and must end.
        if ((*info & kLeaf) || IndexIn(*info) <= block) {
            Trace(Severity::Error, L"A word in block {} of a word trie leads nowhere", block);
            return found;
        }
        block = IndexIn(*info);
    }
}

bool TDWordSearch::Read(MemoryFile& file)
{
    RecordReader record(file, "TDWordSearch::Read");
    uint32_t count = 0;
    return record.Version(kVersion) && record.Fields(count) && (count == 0 || record.Array(m_cells, count)) &&
           record.Fields(m_reserved);
}

bool TDWordSearch::Write(MemoryFile& file) const
{
    RecordWriter record(file, "TDWordSearch::Write");
    return record.Version(kVersion) && record.Fields(m_cells, m_reserved);
}

void TDWordSearch::Add(std::wstring_view phrase, uint32_t id)
{
    // Room for a token in every unit, for the end entry, and for the slot that a list keeps free.
    WordHashList words(phrase.size() + 2);
    uint32_t lineBreaks = 0;
    uint32_t wordCount = 0;
    HashWords(phrase, words, lineBreaks, wordCount, true);

    size_t node = m_nodes.Root();
    for (const WordEntry& word : words.Entries())
        node = m_nodes.Insert(node, word.key, {word.length, id});
}

bool TDWordSearch::Compile(AbortEvent abort)
{
    if (m_nodes.IsEmpty() || abort.IsSet())
        return false;

    return Guarded(false, [&] {
        bool idsFit = true;
        const auto makePair = [&](uint64_t key, Word word, std::optional<size_t> childBlock) {
            idsFit &= word.id <= kIndexMask;
            const uint64_t index = childBlock.value_or(word.id);
            return std::pair(key, (childBlock ? 0 : kLeaf) | index << kIndexShift | word.length);
        };
        auto cells = m_nodes.Flatten<uint64_t>(LeafBlocks::Yes, kIndexMask + 1, makePair);
        if (!cells || !idsFit) {
            Trace(Severity::Error, L"The phrases or their ids outgrow a word trie");
            return false;
        }
        if (abort.IsSet())
            return false;
        m_cells = std::move(*cells);
        return true;
    });
}

void TDWordSearch::Clear()
{
    *this = {};
}

bool TDWordSearch::Validate() const
{
    // Every node has a block, and one follows the other.
    for (size_t block = 0; block < m_cells.size();) {
        const auto pairs = PairsOfBlock<uint64_t>(m_cells, block);
        if (!pairs) {
            Trace(Severity::Error, L"Block {} runs past the end of a word trie of {} cells", block, m_cells.size());
            return false;
        }
        if (HasRepeatedKey(*pairs)) {
            Trace(Severity::Error, L"Block {} of a word trie holds a word twice", block);
            return true;
        }
        block += 1 + pairs->size();
    }
    return false;
}

} // namespace hexpane
