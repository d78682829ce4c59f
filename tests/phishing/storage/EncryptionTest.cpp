#include "phishing/storage/Encryption.h"

#include "base/hash/RC4Cipher.h"
#include "base/platform/Module.h"
#include "base/platform/Path.h"
#include "frame/SettingsHelper.h"
#include "phishing/storage/EncodedStringTable.h"

#include <gtest/gtest.h>

namespace hexpane::test {
namespace {

using Bytes = std::array<uint8_t, 16>;

std::string_view BytesOf(std::wstring_view text)
{
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)};
}

Bytes KeyStreamOf(std::wstring_view key)
{
    Bytes stream{};
    RC4Cipher().Process(stream.data(), stream.data(), stream.size(), reinterpret_cast<const uint8_t*>(key.data()),
                        BytesOf(key).size());
    return stream;
}

Bytes EncipheredZeros()
{
    Bytes bytes{};
    EXPECT_TRUE(Encrypt(bytes.data(), bytes.data(), bytes.size()));
    return bytes;
}

TEST(EncodedStringTable, GivesItsEntriesAndNothingForOtherIndexes)
{
    EncodedStringTable::Decode();
    EncodedStringTable::Decode();
    EXPECT_STREQ(EncodedStringTable::Get(StringIndex::CheckCommand), L"check");
    EXPECT_STREQ(EncodedStringTable::Get(StringIndex::LookupCommand), L"lookup");
    EXPECT_STREQ(EncodedStringTable::Get(StringIndex{0x800000DB}), L"");
    EXPECT_EQ(EncodedStringTable::Get(StringIndex{0x800000DC}), nullptr);
    EXPECT_EQ(EncodedStringTable::Get(StringIndex{0x000000AF}), nullptr);
}

TEST(EncodedStringTable, TheKeyIsNotInTheBinaryAsItStands)
{
    const std::string binary = ReadWholeFile(ModulePath(ThisModule())).value();
    EXPECT_EQ(binary.find(BytesOf(EncodedStringTable::Get(StringIndex::ConfigurationKey))), std::string::npos);
}

TEST(Encryption, UsesTheKeyOfTheSettingOrElseThatOfTheTable)
{
    const Bytes byDefault = KeyStreamOf(EncodedStringTable::Get(StringIndex::ConfigurationKey));
    EXPECT_EQ(EncipheredZeros(), byDefault);

    vxSettingsHelper settings;
    ASSERT_EQ(settings.Initialize(), S_OK);
    for (const auto& [key, stream] : {std::pair(L"other", KeyStreamOf(L"other")), std::pair(L"", byDefault)}) {
        ASSERT_EQ(settings.SetString(SettingsScope::Machine, L"Dynamic\\VLX\\ZPEX", L"ConfigurationKey", key), S_OK);
        EXPECT_EQ(EncipheredZeros(), stream) << key;
    }
}

} // namespace
} // namespace hexpane::test
