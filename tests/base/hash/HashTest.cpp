#include "base/hash/CityHash.h"
#include "base/hash/MD5Digest.h"
#include "base/hash/RC4Cipher.h"

#include <gtest/gtest.h>

namespace hexpane::test {
namespace {

std::string Sequence(size_t length)
{
    std::string bytes;
    for (size_t i = 0; i < length; ++i)
        bytes += static_cast<char>(31 * i * i + 7 * i + 13);
    return bytes;
}

std::string Process(RC4Cipher& cipher, std::string text, std::string_view key)
{
    auto* bytes = reinterpret_cast<uint8_t*>(text.data());
    cipher.Process(bytes, bytes, text.size(), reinterpret_cast<const uint8_t*>(key.data()), key.size());
    return text;
}

TEST(CityHash, GivesThePublishedFunctionsAnswersInEveryLengthClass)
{
    const std::pair<size_t, uint64_t> cases[] = {
        {0, 0x9ae16a3b2f90404f},   {1, 0x8aa334f91c5bc106},   {2, 0x241a456ae4e5e599},   {3, 0x6c01d5eefeb0e4f2},
        {4, 0xfce88591b651a100},   {7, 0xd56e629c588ef5e4},   {8, 0x00646087d5f90350},   {9, 0x352f929984478807},
        {16, 0x5a327b6952e9bbab},  {17, 0xab55ce429704f35f},  {24, 0x69bcd9c4dbfeedef},  {32, 0xfbf30b0047ed66f5},
        {33, 0xe9b4a395e27efb50},  {48, 0x459c4f2b71072d6a},  {64, 0xd54ca58cd5ce7488},  {65, 0x3b64060cde02b15a},
        {127, 0x78f6f0c576484b99}, {128, 0x6b9c3b01aed70889}, {129, 0x6c168754ff0f6435}, {192, 0xdb5b07c8d4981125},
        {193, 0xc9718c831e85cc63}, {300, 0xb95f8e40f46170dc},
    };
    for (const auto& [length, key] : cases)
        EXPECT_EQ(HashString(Sequence(length)), key) << length;
}

TEST(MD5Digest, ReadsBlocksBigEndianWhereverThePaddingFalls)
{
    const std::pair<std::string, std::wstring> cases[] = {
        {"", L"487f7b22f68312d2c1bbc93b1aea445b"},           {"abc", L"f0bc4a176ea6bdd294f2b8ff008fbf74"},
        {Sequence(55), L"41c707e5525ed8c6488bd98ce801cba7"}, {Sequence(56), L"b32004c1109efdf33cf27bad61f04889"},
        {Sequence(63), L"ac618789a79fca2e8e26bc24727c49a3"}, {Sequence(64), L"a196b896cce483252a59e06ca18bb434"},
        {Sequence(65), L"bf1c201795d63782e776993d01cdfe07"},
    };
    MD5Digest digest;
    for (const auto& [bytes, hex] : cases) {
        digest.Compute(bytes.data(), bytes.size());
        EXPECT_EQ(digest.GetHexString(), hex) << bytes.size();
    }

    digest.ComputeString("abc");
    digest.Compute(nullptr, 3);
    digest.ComputeString(nullptr);
    EXPECT_EQ(digest.GetHexString(), cases[1].second);
}

TEST(RC4Cipher, GivesThePublishedVectorsAndKeepsItsStateWithoutAKey)
{
    RC4Cipher cipher;
    EXPECT_EQ(Process(cipher, "Plaintext", "Key"), "\xBB\xF3\x16\xE8\xD9\x40\xAF\x0A\xD3");
    EXPECT_EQ(Process(cipher, "", "Wiki"), "");
    EXPECT_EQ(Process(cipher, "pedia", ""), "\x10\x21\xBF\x04\x20");
}

} // namespace
} // namespace hexpane::test
