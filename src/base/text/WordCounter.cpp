#include "base/text/WordCounter.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Clock.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace hexpane {
namespace {

constexpr size_t kFirstSlotCount = 16;

uint64_t FoldedProduct(uint64_t left, uint64_t right)
{
    const auto product = static_cast<unsigned __int128>(left) * right;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// Keyed anew in every process, so that a page cannot prepare words that all fall into one slot.
uint32_t HashOf(std::wstring_view text)
{
    constexpr uint64_t kOddConstant = 0x9E3779B97F4A7C15;
    static const uint64_t secret =
        FoldedProduct(Clock::System().Counter() ^ reinterpret_cast<uintptr_t>(&text), kOddConstant);

    uint64_t hash = FoldedProduct(secret ^ text.size(), kOddConstant);
    uint64_t chunk[2];
    constexpr size_t kChunkLength = 2 * sizeof(uint64_t) / sizeof(wchar_t);
    for (; text.size() > kChunkLength; text.remove_prefix(kChunkLength)) {
        std::memcpy(chunk, text.data(), sizeof chunk);
        hash = FoldedProduct(chunk[0] ^ secret, chunk[1] ^ hash);
    }
    chunk[0] = chunk[1] = 0;
    std::memcpy(chunk, text.data(), text.size() * sizeof(wchar_t));
    return static_cast<uint32_t>(FoldedProduct(FoldedProduct(chunk[0] ^ secret, chunk[1] ^ hash), kOddConstant));
}

int32_t SaturatingSum(int32_t left, int32_t right)
{
    using Limits = std::numeric_limits<int32_t>;
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{left} + right, Limits::min(), Limits::max()));
}

} // namespace

void WordCounter::Add(std::wstring_view word, int32_t amount)
{
    if (!word.empty())
        Add(word, HashOf(word), amount);
}

bool WordCounter::Merge(const WordCounter& other, std::vector<std::wstring_view>* newWords)
{
    const bool merged = Guarded([&] {
        for (const Word& word : other.m_words) {
            const size_t known = m_words.size();
            Add(other.TextOf(word), word.hash, word.count);
            if (newWords && m_words.size() > known)
                newWords->push_back(other.TextOf(word));
        }
    });
    if (!merged)
        Trace(Severity::Error, L"No memory to merge {} counted words", other.Size());
    return merged;
}

int32_t WordCounter::Count(std::wstring_view word) const
{
    const Word* found = Find(word);
    return found ? found->count : 0;
}

std::vector<WordCounter::Entry> WordCounter::InOrder() const
{
    std::vector<Entry> entries = InAnyOrder();
    std::ranges::sort(entries, {}, &Entry::word);
    return entries;
}

std::vector<WordCounter::Entry> WordCounter::InAnyOrder() const
{
    std::vector<Entry> entries;
    entries.reserve(m_words.size());
    for (const Word& word : m_words)
        entries.push_back({TextOf(word), word.count});
    return entries;
}

const WordCounter::Word* WordCounter::Find(std::wstring_view text) const
{
    if (text.empty() || m_slots.empty())
        return nullptr;
    const uint32_t number = m_slots[SlotFor(text, HashOf(text))];
    return number ? &m_words[number - 1] : nullptr;
}

// The slot that holds the word, or the free one where it belongs.
size_t WordCounter::SlotFor(std::wstring_view text, uint32_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = hash & mask;
    for (; m_slots[slot]; slot = (slot + 1) & mask) {
        const Word& word = m_words[m_slots[slot] - 1];
        if (word.hash == hash && TextOf(word) == text)
            break;
    }
    return slot;
}

void WordCounter::Add(std::wstring_view text, uint32_t hash, int32_t amount)
{
    if (2 * m_words.size() >= m_slots.size())
        Grow();

    uint32_t& number = m_slots[SlotFor(text, hash)];
    if (number) {
        m_words[number - 1].count = SaturatingSum(m_words[number - 1].count, amount);
        return;
    }
    const size_t offset = m_text.size();
    m_text += text;
    m_words.push_back({offset, text.size(), hash, amount});
    number = static_cast<uint32_t>(m_words.size());
}

void WordCounter::Grow()
{
    m_slots = std::vector<uint32_t>(std::max(2 * m_slots.size(), kFirstSlotCount));
    uint32_t number = 0;
    for (const Word& word : m_words)
        m_slots[SlotFor(TextOf(word), word.hash)] = ++number;
}

} // namespace hexpane
