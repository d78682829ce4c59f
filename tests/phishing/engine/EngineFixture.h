#pragma once

#include "frame/HostAccess.h"
#include "phishing/engine/ZPEXControl.h"
#include "phishing/engine/ZPEXEngineHost.h"
#include "standins/host/core/Host.h"
#include "tests/phishing/EngineSamples.h"

namespace hexpane::test {

// An engine host in the stand-in host, not yet started. No lookup server runs.
class EngineFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host->Settings().Install());
        ASSERT_EQ(AcquireProcessHost(host.Get()), S_OK);
        TestConfiguration().PublishToDataFolder();
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the engine stops while its process host is still
        // there.
        engine->Shutdown();
        ReleaseProcessHost();
    }

    void StartEngine()
    {
        ASSERT_EQ(engine->Initialize(), S_OK);
        RefPtr<IZPEXControl> held;
        ASSERT_EQ(engine->GetControl(held.Put()), S_OK);
        control = static_cast<CZPEXControl*>(held.Get());
        ASSERT_TRUE(control->WaitForConfigLoaded());
    }

    void SetSetting(const wchar_t* name, uint32_t value) const
    {
        EXPECT_TRUE(host->Settings().SetDword(kWebProtectionKey, name, value));
    }

    const RefPtr<standin::Host> host = MakeObject<standin::Host>(BrowserKind::Chrome);
    const RefPtr<CZPEXEngineHost> engine = MakeObject<CZPEXEngineHost>();
    RefPtr<CZPEXControl> control;
};

} // namespace hexpane::test
