#include "base/text/IniReader.h"

#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

using namespace std::string_literals;

// What ReadIniValue says it wrote, with the terminator behind it.
std::wstring Read(const std::string& file, const wchar_t* key, size_t size = 40)
{
    WriteFileBytes(TempPath(L"a.ini"), file);
    std::wstring buffer(size, L'?');
    return buffer.substr(0, ReadIniValue(L" [Main] ", key, L"default", buffer, TempPath(L"a.ini")) + 1);
}

TEST(IniReader, FindsAValueByItsOwnRules)
{
    const std::pair<std::string, std::wstring> cases[] = {
        {"[main]\r\n\t KEY = a = b \r\n", L"a = b"},
        {"[mainly ]\r\n;key=comment\r\n#key=comment\r\nkeyboard=prefix", L"prefix"},
        {"[main]\r\nkey=cut\rhere\r\n", L"cut"},
        {"\xFF\xFE[\0m\0a\0i\0n\0]\0\r\0\n\0k\0e\0y\0=\0\xAC\x20"s, L"\u20AC"},
        {"[main]\nkey=bare line feeds\n", L"default"},
        {"key=before\r\n[main]\r\n[later]\r\nkey=after\r\n", L"default"},
        {"[main]\r\nkey\r\nkey=second\r\n", L"default"},
        {"[main]\r\nkey= \r\n", L"default"},
        {"", L"default"},
    };
    for (const auto& [file, value] : cases)
        EXPECT_EQ(Read(file, L"key"), value + L'\0') << file;
}

TEST(IniReader, CutsToTheBuffer)
{
    EXPECT_EQ(Read("[main]\r\nkey=123456", L"key", 5), L"1234\0"s);
    EXPECT_EQ(Read("[main]\r\n", L"key", 5), L"def\0"s);
    EXPECT_EQ(Read("[main]\r\n", L"key", 1), L"\0"s);

    const std::string list = "[main]\r\na = 1\r\n\r\nplain\r\n[next]\r\nb=2";
    EXPECT_EQ(Read(list, nullptr, 11), L"a=1\0plain\0\0"s);
    EXPECT_EQ(Read(list, nullptr, 10), L"a=1\0plai\0"s);
}

} // namespace
} // namespace hexpane::test
