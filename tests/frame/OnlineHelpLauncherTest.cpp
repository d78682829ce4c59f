#include "frame/OnlineHelpLauncher.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

#include <hexpane/Channels.h>
#include <hexpane/Trust.h>

#include <gmock/gmock.h>

#include <filesystem>

namespace hexpane::test {
namespace {

TEST(OnlineHelp, GetsAUrlFromTheHelpServicesProcessAndUnloadsTheChannelLibrary)
{
    std::wstring url;
    EXPECT_TRUE(FAILED(vxOnlineHelpLauncher::GetHelpURL(L"ratings", url)));

    ChildProcess service(L"HelpService.exe");
    ASSERT_EQ(service.ReadLine(), "ready");
    EXPECT_EQ(vxOnlineHelpLauncher::GetHelpURL(nullptr, url), E_INVALIDARG);
    EXPECT_EQ(vxOnlineHelpLauncher::GetHelpURL(L"ratings", url), S_OK);
    EXPECT_EQ(url, L"https://help.example/topics/ratings");
    EXPECT_FALSE(GetModuleHandleW(kChannelLibrary));
    EXPECT_EQ(service.Finish(), 0U);
}

// The desktop has one foreground window.
TEST(OnlineHelpSerial, BringsTheWindowOfTheReplyToTheFront)
{
    ChildProcess service(L"HelpService.exe", L"--offline");
    ASSERT_EQ(service.ReadLine(), "ready");
    std::wstring url;
    EXPECT_EQ(vxOnlineHelpLauncher::GetHelpURL(L"ratings", url), E_FAIL);
    EXPECT_EQ(vxOnlineHelpLauncher::LaunchHelp(L"nowhere", nullptr), E_FAIL);

    const auto makeWindow = [] {
        return CreateWindowW(L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 9, 9, nullptr, nullptr, nullptr, nullptr);
    };
    const HWND help = makeWindow(), other = makeWindow();
    SetForegroundWindow(other);
    EXPECT_EQ(vxOnlineHelpLauncher::LaunchHelp(L"threats", help), S_OK);
    EXPECT_EQ(GetForegroundWindow(), help);
    for (const char* line : {"url ratings", "open nowhere", "open threats"})
        EXPECT_EQ(service.ReadLine(), line);
}

TEST(OnlineHelp, FailsWithAChannelLibraryThatIsNotTrusted)
{
    std::filesystem::copy_file(BinaryPath(kTrustLibrary), TempPath(kTrustLibrary));
    WriteFileBytes(TempPath(kChannelLibrary), "forged");
    const ScopedVariable folder(L"HEXPANE_RUNTIMEDIR", TempPath());

    std::wstring url;
    EXPECT_EQ(vxOnlineHelpLauncher::GetHelpURL(L"ratings", url), E_FAIL);
    EXPECT_EQ(vxOnlineHelpLauncher::LaunchHelp(L"ratings", nullptr), E_FAIL);
}

} // namespace
} // namespace hexpane::test
