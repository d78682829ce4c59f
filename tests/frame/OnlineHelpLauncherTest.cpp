/*
 * Runs the help launcher against a real service process and checks the URLs, result codes and
 * windows that come of it. A request travels over a channel whose library is loaded for the call
 * and must be gone afterwards, unless a reply still needs it. Tests that use the service first
 * wait for its "ready" line, since a call made earlier could find nobody listening.
 */
#include "frame/OnlineHelpLauncher.h"

#include "frame/ObjectBase.h"
#include "frame/UserCommandChannel.h"
#include "frame/VariantArrays.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

#include <hexpane/Channels.h>
#include <hexpane/Trust.h>
#include <hexpane/UserCommands.h>

#include <gmock/gmock.h>

#include <filesystem>

namespace hexpane::test {
namespace {

TEST(OnlineHelp, GetsAUrlFromTheHelpServicesProcessAndUnloadsTheChannelLibrary)
{
    std::wstring url;
    // No service runs yet, so the call must fail; the exact code is left open.
    EXPECT_TRUE(FAILED(vxOnlineHelpLauncher::GetHelpURL(L"ratings", url)));

    ChildProcess service(L"HelpService.exe");
    ASSERT_EQ(service.ReadLine(), "ready");
    EXPECT_EQ(vxOnlineHelpLauncher::GetHelpURL(nullptr, url), E_INVALIDARG);
    EXPECT_EQ(vxOnlineHelpLauncher::GetHelpURL(L"ratings", url), S_OK);
    EXPECT_EQ(url, L"https://help.example/topics/ratings");
    EXPECT_FALSE(GetModuleHandleW(kChannelLibrary));
    EXPECT_EQ(service.Finish(), 0U);
}

// Each allocation fails in turn: the caller has the URL, or hears of the failure and keeps the URL that it had.
TEST(OnlineHelp, RunningOutOfMemoryIsAFailure)
{
    ChildProcess service(L"HelpService.exe");
    ASSERT_EQ(service.ReadLine(), "ready");
    // This text and its copy in url are made before the failure is armed, so that their own
    // allocations are not the ones refused.
    const std::wstring before = L"https://before.example/" + std::wstring(20, L'x');
    size_t told = 0;
    // Has no upper bound: passing grows by one each round until the call finishes without meeting
    // the failure. That last round must give the full result.
    for (size_t passing = 0;; ++passing) {
        SCOPED_TRACE(passing);
        std::wstring url = before;
        const AllocationFailure failure(passing);
        const HRESULT result = vxOnlineHelpLauncher::GetHelpURL(L"ratings", url);
        if (!failure.Happened()) {
            EXPECT_EQ(result, S_OK);
            EXPECT_EQ(url, L"https://help.example/topics/ratings");
            break;
        }
        // A trace that could not be written costs the caller nothing.
        EXPECT_EQ(url, SUCCEEDED(result) ? L"https://help.example/topics/ratings" : before) << result;
        // Adds 1 for each round that reports E_OUTOFMEMORY. The check after the loop needs at
        // least one, since success in every round would prove nothing about the reporting.
        told += result == E_OUTOFMEMORY;
    }
    EXPECT_GT(told, 0U);
    EXPECT_FALSE(GetModuleHandleW(kChannelLibrary));
}

// Stands for a reply whose code lies in the channel library: that must still be there when the reply goes.
struct LibraryWatch final : CObject<IObjectBase> {
    explicit LibraryWatch(bool& loaded) : loadedAtRelease(loaded) {}
    // Looks at the moment of release, because afterwards the library is expected to be gone in any
    // case. The flag is the caller's and must outlive this object.
    void FinalRelease() override { loadedAtRelease = GetModuleHandleW(kChannelLibrary) != nullptr; }

    bool& loadedAtRelease;
};

TEST(OnlineHelp, AReplyKeepsTheChannelLibraryUntilItIsReleased)
{
    ChildProcess service(L"HelpService.exe");
    ASSERT_EQ(service.ReadLine(), "ready");
    std::wstring channel;
    ASSERT_EQ(BuildUserCommandChannelName(channel), S_OK);
    // Builds the request by hand instead of going through the launcher, which would not hand out
    // the reply.
    const auto request = MakeVariantArray();
    request->SetUInt32(kUserCommandElement, static_cast<uint32_t>(UserCommand::GetHelpUrl));
    request->SetText(kUserCommandTopicElement, L"ratings");

    bool loadedAtRelease = false;
    {
        ChannelReply reply;
        ASSERT_EQ(CreateIpcObject(channel.c_str(), request.Get(), reply), S_OK);
        const auto answer = Query<ITextItem>(reply.object);
        ASSERT_TRUE(answer);
        EXPECT_EQ(std::wstring_view(answer->GetText()), L"https://help.example/topics/ratings");
        EXPECT_TRUE(GetModuleHandleW(kChannelLibrary));
        // Puts the watch in place of the service's object. At the end of the block answer goes
        // first, being declared later, and then reply, which must release its object before it
        // lets the library go.
        reply.object = MakeObject<LibraryWatch>(loadedAtRelease);
    }
    EXPECT_TRUE(loadedAtRelease);
    EXPECT_FALSE(GetModuleHandleW(kChannelLibrary));
}

// The desktop has one foreground window.
TEST(OnlineHelpSerial, BringsTheWindowOfTheReplyToTheFront)
{
    ChildProcess service(L"HelpService.exe", L"--offline");
    ASSERT_EQ(service.ReadLine(), "ready");
    std::wstring url;
    // Started with --offline, the service still receives the request, as the lines read at the end
    // show, but the launcher gets no URL.
    EXPECT_EQ(vxOnlineHelpLauncher::GetHelpURL(L"ratings", url), E_FAIL);
    EXPECT_EQ(vxOnlineHelpLauncher::LaunchHelp(L"nowhere", nullptr), E_FAIL);

    const auto makeWindow = [] {
        return CreateWindowW(L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 9, 9, nullptr, nullptr, nullptr, nullptr);
    };
    const HWND help = makeWindow(), other = makeWindow();
    // Puts the other window in front first, so that finding help there afterwards is the work of
    // LaunchHelp.
    SetForegroundWindow(other);
    EXPECT_EQ(vxOnlineHelpLauncher::LaunchHelp(L"threats", help), S_OK);
    EXPECT_EQ(GetForegroundWindow(), help);
    // The service prints a line for each request, and the order shows that the two failed calls
    // reached it as well.
    for (const char* line : {"url ratings", "open nowhere", "open threats"})
        EXPECT_EQ(service.ReadLine(), line);
}

TEST(OnlineHelp, FailsWithAChannelLibraryThatIsNotTrusted)
{
    // The genuine trust library has to be in the folder too: without one, files are not checked,
    // and the forged library would fail for another reason.
    std::filesystem::copy_file(BinaryPath(kTrustLibrary), TempPath(kTrustLibrary));
    WriteFileBytes(TempPath(kChannelLibrary), "forged");
    const ScopedVariable folder(L"HEXPANE_RUNTIMEDIR", TempPath());

    std::wstring url;
    EXPECT_EQ(vxOnlineHelpLauncher::GetHelpURL(L"ratings", url), E_FAIL);
    EXPECT_EQ(vxOnlineHelpLauncher::LaunchHelp(L"ratings", nullptr), E_FAIL);
}

} // namespace
} // namespace hexpane::test
