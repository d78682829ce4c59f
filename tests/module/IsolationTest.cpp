#include "module/Isolation.h"

#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

TEST(Isolation, TakesOnlyABracedGuidAsTheSilo)
{
    const std::wstring module = TempPath(L"a\\b\\Hexpane.dll");
    std::wstring silo;
    EXPECT_EQ(GetSiloId(module, silo), DWORD{ERROR_FILE_NOT_FOUND});

    const std::pair<std::string, DWORD> cases[] = {
        {"{0123abcd-ABCD-0123-4567-89abcdefABCD}", ERROR_SUCCESS},
        {"0123abcd-ABCD-0123-4567-89abcdefABCD", ERROR_INVALID_DATA},
        {"{0123abcd-ABCD-0123-4567-89abcdefABCx}", ERROR_INVALID_DATA},
        {"{0123abcdABCD--0123-4567-89abcdefABCD}", ERROR_INVALID_DATA},
        {"{0123abcd-ABCD-0123-4567-89abcdefABCD}0", ERROR_INSUFFICIENT_BUFFER},
    };
    for (const auto& [value, error] : cases) {
        WriteFileBytes(TempPath(L"isolate.ini"), "[isolation]\r\nsilo = " + value + " \r\n");
        EXPECT_EQ(GetSiloId(module, silo), error) << value;
        EXPECT_EQ(silo.size(), error == ERROR_SUCCESS ? 38U : 0U) << value;
    }
}

TEST(Isolation, TakesTheHiveFromTheNearestFileWhetherOrNotItExists)
{
    const std::wstring module = TempPath(L"a\\Hexpane.dll");
    std::wstring hive;
    WriteFileBytes(TempPath(L"isolate.ini"), "[isolation]\r\n");
    EXPECT_EQ(GetRegistryHive(module, hive), DWORD{ERROR_SUCCESS});
    EXPECT_EQ(hive, L"Software\\Quorvale\\Isolation");

    WriteFileBytes(TempPath(L"a\\isolate.ini"), "[isolation]\r\nreghive=Software\\Nowhere");
    EXPECT_EQ(GetRegistryHive(module, hive), DWORD{ERROR_SUCCESS});
    EXPECT_EQ(hive, L"Software\\Nowhere");

    WriteFileBytes(TempPath(L"a\\isolate.ini"), "[isolation]\r\nreghive=" + std::string(99, 'x'));
    EXPECT_EQ(GetRegistryHive(module, hive), DWORD{ERROR_INSUFFICIENT_BUFFER});
    EXPECT_EQ(hive, L"");
}

} // namespace
} // namespace hexpane::test
