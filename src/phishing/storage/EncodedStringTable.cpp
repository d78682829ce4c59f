#include "phishing/storage/EncodedStringTable.h"

#include "base/hash/RC4Cipher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

namespace hexpane {
namespace {

constexpr uint32_t kEntryMark = 0x80000000;
constexpr size_t kEntryCount = 220;
constexpr size_t kTextUnits = 2088;

struct Table {
    std::array<char16_t, kTextUnits> texts; // each with a zero behind it; the first is empty
    std::array<uint32_t, kEntryCount> starts;
};

using TableBytes = std::array<uint8_t, sizeof(Table)>;
using TableKey = std::array<uint8_t, 16>;

constexpr TableKey kTableKey = {0x3C, 0x91, 0xE4, 0x07, 0x5B, 0xA8, 0x62, 0xDF,
                                0x19, 0x76, 0xC3, 0x2E, 0x8D, 0xF0, 0x45, 0xBA};

constexpr TableBytes Transform(TableBytes bytes, const TableKey& key)
{
    RC4Cipher().Process(bytes.data(), bytes.data(), bytes.size(), key.data(), key.size());
    return bytes;
}

consteval TableBytes EncipherEntries()
{
    struct Entry {
        StringIndex index;
        std::u16string_view text;
    };
    const Entry entries[] = {
#include "phishing/storage/EncodedStrings.inc"
    };

    Table table{};
    auto end = table.texts.begin();
    for (const auto& [index, text] : entries) {
        table.starts[static_cast<uint32_t>(index) & ~kEntryMark] = static_cast<uint32_t>(++end - table.texts.begin());
        end = std::ranges::copy(text, end).out;
        *end = 0;
    }
    return Transform(std::bit_cast<TableBytes>(table), kTableKey);
}

constexpr TableBytes kEncipheredTable = EncipherEntries();

struct DecipheredTable {
    DecipheredTable()
    {
        // Through a volatile pointer, or the optimiser might decipher the table itself and store the result.
        const TableKey* volatile key = &kTableKey;
        const auto table = std::bit_cast<Table>(Transform(kEncipheredTable, *key));
        std::ranges::copy(table.texts, texts.begin());
        starts = table.starts;
    }

    std::array<wchar_t, kTextUnits> texts{};
    std::array<uint32_t, kEntryCount> starts{};
};

const DecipheredTable& Deciphered()
{
    static const DecipheredTable table;
    return table;
}

} // namespace

void EncodedStringTable::Decode()
{
    Deciphered();
}

const wchar_t* EncodedStringTable::Get(StringIndex index)
{
    // An index without the mark gets it here, and is then out of range.
    const uint32_t number = static_cast<uint32_t>(index) ^ kEntryMark;
    if (number >= kEntryCount)
        return nullptr;
    const DecipheredTable& table = Deciphered();
    return &table.texts[table.starts[number]];
}

} // namespace hexpane
