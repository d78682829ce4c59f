#pragma once

#include "frame/SettingsKeys.h"
#include "standins/host/core/LoadedModule.h"
#include "tests/phishing/EngineSamples.h"

#include <hexpane/EngineHost.h>

namespace hexpane::test {

// Hexpane.dll in the stand-in host. A test fails unless the library can be unloaded at its end.
class ModuleFixture : public testing::Test {
protected:
    explicit ModuleFixture(BrowserKind kind = BrowserKind::Chrome) : host(MakeObject<standin::Host>(kind))
    {
        EXPECT_TRUE(host->Settings().Install());
    }

    void TearDown() override { EXPECT_EQ(module ? module->Unload() : 0, 0U); }

    void SetSetting(const wchar_t* name, uint32_t value) const
    {
        EXPECT_TRUE(host->Settings().SetDword(kWebProtectionKey, name, value));
    }

    // Gives the first tab once the engine knows that host, with nothing in its history.
    standin::Tab& Load(const std::wstring& blockedHost = L"blocked.test")
    {
        module.emplace(*host);
        EXPECT_EQ(module->Phishing().initialized, S_OK);
        standin::Tab& tab = module->OpenTab(1);
        WaitUntilBlocked(tab, blockedHost);
        return tab;
    }

    standin::Tab& Start(const TestConfiguration& configuration = {})
    {
        configuration.PublishToDataFolder();
        return Load();
    }

    static bool IsBlocked(const standin::Tab& tab, const std::wstring& hostName)
    {
        const standin::Frame top = standin::Frame::Top(L"http://" + hostName + L'/');
        tab.BeginNavigation(top.url);
        tab.FrameNavigateComplete(top);
        const bool blocked = EngineStatuses(tab).back() == Status(700, 9);
        tab.Statuses().ClearHistory();
        return blocked;
    }

    // The host has no other way to learn that a configuration is in force.
    static void WaitUntilBlocked(const standin::Tab& tab, const std::wstring& hostName)
    {
        for (const DWORD start = GetTickCount(); !IsBlocked(tab, hostName); SwitchToThread())
            ASSERT_LT(GetTickCount() - start, kPatience);
    }

    // The status with which the page is complete. All that its answer causes has happened by then.
    static std::optional<standin::StatusRecord> Judge(const standin::Tab& tab, const std::wstring& url,
                                                      std::wstring_view title)
    {
        tab.Statuses().ClearHistory();
        Visit(tab, url, title);
        const std::optional<standin::StatusRecord> status = Settled(tab);
        tab.Statuses().ClearHistory();

        // There is one worker, so it has finished with the page when it answers the next.
        Visit(tab, L"http://next.test/", kHarmlessTitle);
        EXPECT_TRUE(Settled(tab));
        tab.Statuses().ClearHistory();
        return status;
    }

    const RefPtr<standin::Host> host;
    std::optional<standin::LoadedModule> module;
};

} // namespace hexpane::test
