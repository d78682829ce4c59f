#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

// Counts texts. A page fills many of these with thousands of URLs and seldom walks one, so the words lie in one buffer
// behind a hash table, and are put in order only when somebody asks.
class WordCounter {
public:
    struct Entry {
        std::wstring_view word; // valid until the counter changes
        int32_t count;

        bool operator==(const Entry&) const = default;
    };

    // The empty word is ignored. A count saturates.
    void Add(std::wstring_view word, int32_t amount = 1);

    // False when memory runs out; what was added stays. The words that this counter lacked are added to newWords, if
    // given, as views into the other counter.
    bool Merge(const WordCounter& other, std::vector<std::wstring_view>* newWords = nullptr);

    void Clear() { *this = {}; }

    bool Contains(std::wstring_view word) const { return Find(word) != nullptr; }
    int32_t Count(std::wstring_view word) const;

    // The number of different words.
    size_t Size() const { return m_words.size(); }
    bool IsEmpty() const { return m_words.empty(); }

    // By ascending UTF-16 units: for (const auto& [word, count] : counter.InOrder())
    std::vector<Entry> InOrder() const;

    // Cheaper, where the order makes no difference.
    std::vector<Entry> InAnyOrder() const;

private:
    struct Word {
        size_t offset; // in m_text
        size_t length;
        uint32_t hash;
        int32_t count;
    };

    std::wstring_view TextOf(const Word& word) const { return {m_text.data() + word.offset, word.length}; }
    const Word* Find(std::wstring_view text) const;
    size_t SlotFor(std::wstring_view text, uint32_t hash) const;
    void Add(std::wstring_view text, uint32_t hash, int32_t amount);
    void Grow();

    std::wstring m_text;
    std::vector<Word> m_words;
    std::vector<uint32_t> m_slots; // 0, or 1 + an index of m_words; a power of two of them, at most half in use
};

} // namespace hexpane
