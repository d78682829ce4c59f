#include "base/text/WordHashList.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/hash/CityHash.h"
#include "base/text/Characters.h"

#include <algorithm>
#include <array>
#include <limits>

namespace hexpane {
namespace {

constexpr size_t kMaxPosition = std::numeric_limits<uint32_t>::max();
constexpr uint8_t kMaxWordLength = 16;
constexpr size_t kUsualUnitsPerToken = 4;

constexpr wchar_t kCopyrightSign = 0xA9;
constexpr wchar_t kRegisteredSign = 0xAE;
constexpr wchar_t kFirstSpecial = 0xFFF0;
constexpr wchar_t kReplacementCharacter = 0xFFFD;

enum class UnitKind : uint8_t {
    Word,
    Separator,
    Mark,     // a token of its own
    ByteMark, // the same, but hashed as one byte and not as UTF-8
};

constexpr auto kLatin1Kinds = [] {
    std::array<UnitKind, 0x100> kinds{};
    std::fill_n(kinds.begin(), L' ' + 1, UnitKind::Separator);
    for (const char mark : std::string_view(R"(`~?!@#$%^&*()-_=+[{]}\|;:'",<.>/)"))
        kinds[mark] = UnitKind::Mark;
    kinds[kCopyrightSign] = kinds[kRegisteredSign] = UnitKind::ByteMark;
    return kinds;
}();

UnitKind KindOf(wchar_t unit)
{
    if (static_cast<size_t>(unit) < kLatin1Kinds.size())
        return kLatin1Kinds[unit];
    return unit == kEllipsis || unit >= kFirstSpecial ? UnitKind::Mark : UnitKind::Word;
}

// Each unit is converted by itself, so half a surrogate pair is no character. Gives the end of what it wrote.
uint8_t* WriteUtf8(wchar_t unit, uint8_t* out)
{
    if (IsAscii(unit)) {
        *out++ = static_cast<uint8_t>(unit);
        return out;
    }
    if (unit >= 0xD800 && unit <= 0xDFFF)
        unit = kReplacementCharacter;
    if (unit < 0x800) {
        *out++ = static_cast<uint8_t>(0xC0 | unit >> 6);
    } else {
        *out++ = static_cast<uint8_t>(0xE0 | unit >> 12);
        *out++ = static_cast<uint8_t>(0x80 | (unit >> 6 & 0x3F));
    }
    *out++ = static_cast<uint8_t>(0x80 | (unit & 0x3F));
    return out;
}

// The token at the start of the text, which is no separator. Its position is left to the caller.
WordEntry ReadToken(std::wstring_view text, UnitKind kind, bool lowerCase)
{
    uint8_t bytes[3 * kMaxWordLength];
    uint8_t* end = bytes;
    uint8_t length = 0;
    if (kind == UnitKind::Word) {
        text = text.substr(0, kMaxWordLength);
        for (; length < text.size() && KindOf(text[length]) == UnitKind::Word; ++length)
            end = WriteUtf8(lowerCase ? AsciiToLower(text[length]) : text[length], end);
    } else if (kind == UnitKind::Mark) {
        end = WriteUtf8(text[length++], end);
    } else {
        *end++ = static_cast<uint8_t>(text[length++]);
    }
    return {HashBytes(bytes, end - bytes), 0, length};
}

void AddTokens(std::wstring_view text, WordHashList& list, bool lowerCase)
{
    list.Reserve(text.size() / kUsualUnitsPerToken + 2);
    for (size_t at = 0; at < text.size();) {
        const UnitKind kind = KindOf(text[at]);
        if (kind == UnitKind::Separator) {
            ++at;
            continue;
        }
        const WordEntry token = ReadToken(text.substr(at), kind, lowerCase);
        if (!list.Add(token.key, at, token.length))
            return;
        at += token.length;
    }
    list.Add(0, 0, 0);
}

} // namespace

bool WordHashList::Init(size_t capacity)
{
    Clear();
    m_capacity = std::max(capacity, kMinCapacity);
    return true;
}

void WordHashList::Clear()
{
    *this = WordHashList();
}

void WordHashList::Reserve(size_t entries)
{
    m_entries.reserve(std::min(m_entries.size() + entries, m_capacity));
}

bool WordHashList::Add(uint64_t key, size_t position, uint8_t length)
{
    if (m_entries.size() + 1 >= m_capacity || position > kMaxPosition)
        return false;
    m_entries.push_back({key, static_cast<uint32_t>(position), length});
    return true;
}

bool WordHashList::Append(const WordHashList& other, size_t positionOffset)
{
    const size_t start = Count();
    const size_t added = other.Count();
    if (!Guarded([&] { m_entries.resize(start + added); })) {
        Trace(Severity::Error, L"No memory for {} word entries", start + added);
        return false;
    }
    for (size_t i = 0; i < added; ++i) {
        WordEntry& entry = m_entries[start + i] = other.m_entries[i];
        entry.position = static_cast<uint32_t>(std::min(entry.position + positionOffset, kMaxPosition));
    }
    m_capacity += added;
    return true;
}

bool WordHashList::Assign(const WordHashList& other)
{
    if (!Guarded([&] { m_entries = other.m_entries; })) {
        Trace(Severity::Error, L"No memory for {} word entries", other.Count());
        Clear();
        return false;
    }
    m_capacity = std::max(Count(), kMinCapacity);
    return true;
}

void HashWords(std::wstring_view text, WordHashList& list, uint32_t& lineBreaks, uint32_t& words, bool lowerCase)
{
    const std::wstring_view fromFirstWord(std::ranges::find_if_not(text, IsWhitespace), text.end());
    words = fromFirstWord.empty() ? 0 : static_cast<uint32_t>(std::ranges::count_if(fromFirstWord, IsWhitespace) + 1);
    lineBreaks =
        static_cast<uint32_t>(std::ranges::count_if(text, [](wchar_t unit) { return unit == L'\r' || unit == L'\n'; }));
    AddTokens(text, list, lowerCase);
}

WordHashList HashWords(std::wstring_view text, bool lowerCase)
{
    WordHashList list(text.size());
    AddTokens(text, list, lowerCase);
    return list;
}

} // namespace hexpane
