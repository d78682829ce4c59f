#include "base/platform/CodePage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MachineKey.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace hexpane::test {
namespace {

using testing::ElementsAre;

class Loading : public testing::Test {
protected:
    Loading()
    {
        Install(L"host", L"LoadModule.exe");
        Install(L"product\\bin", L"Hexpane.dll");
    }

    static std::string Install(const std::wstring& folder, const std::wstring& name)
    {
        const std::wstring path = TempPath(folder + L'\\' + name);
        std::filesystem::create_directories(TempPath(folder));
        std::filesystem::copy_file(BinaryPath(name), path);
        return ToNarrow(path, CodePage::Ansi);
    }

    // The runtime's path, its silo and its hive, as another process finds them after loading the module.
    static std::vector<std::string> Load()
    {
        // The ordinary search looks in the current folder too.
        SetCurrentDirectoryW(L"C:\\");
        ChildProcess host(TempPath(L"host\\LoadModule.exe"), TempPath(L"product\\bin\\Hexpane.dll"));
        std::vector<std::string> lines;
        while (std::optional<std::string> line = host.ReadLine())
            lines.push_back(*line);
        EXPECT_EQ(host.Finish(), 0U);
        return lines;
    }
};

TEST_F(Loading, FailsWithoutARuntimeAndLeavesTheProcessAlive)
{
    EXPECT_THAT(Load(), ElementsAre("refused"));
}

TEST_F(Loading, FindsTheRuntimeBesideTheModule)
{
    const std::string beside = Install(L"product\\bin", L"qzL120U.dll");
    EXPECT_THAT(Load(), ElementsAre(beside, "", ""));
}

using LoadingSerial = Loading;

TEST_F(LoadingSerial, TakesTheRuntimeFromTheSiloOnceTheRegistryNamesItsFolder)
{
    const std::string silo = "{11111111-2222-3333-4444-555555555555}", hive = "Software\\Quorvale\\Isolation";
    const std::string ordinary = Install(L"host", L"qzL120U.dll"), isolated = Install(L"silo", L"qzL120U.dll");
    EXPECT_THAT(Load(), ElementsAre(ordinary, "", ""));

    WriteFileBytes(TempPath(L"product\\isolate.ini"), "[isolation]\r\nsilo=" + silo);
    EXPECT_THAT(Load(), ElementsAre(ordinary, silo, hive));

    const MachineKey root(ToWide(hive + '\\' + silo + "\\Ferrovane", CodePage::Ansi), L"QZRootX64", TempPath(L"silo"));
    EXPECT_THAT(Load(), ElementsAre(isolated, silo, hive));
}

} // namespace
} // namespace hexpane::test
