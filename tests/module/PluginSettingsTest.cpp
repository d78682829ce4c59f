#include "module/PluginSettings.h"

#include "standins/host/core/Host.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

constexpr wchar_t kFormProtectionData[] = L"KDX\\VLX\\WGKDX\\QuelvixPIIFormProtection";

class PluginSettings : public testing::Test {
protected:
    void MakeKey(const wchar_t* path) { Set(path, L"unrelated", 0); }
    void Set(const wchar_t* path, const wchar_t* name, uint32_t value)
    {
        m_host->Settings().SetDword(path, name, value);
    }
    std::optional<uint32_t> Enabled(const wchar_t* path) { return m_host->Settings().GetDword(path, L"Enabled"); }
    bool RatingsOn() { return ReadWayguardSettings(m_host.Get(), m_writer); }

    const RefPtr<standin::Host> m_host = MakeObject<standin::Host>();
    RefPtr<CSettingsWriter> m_writer;
};

TEST_F(PluginSettings, WebProtectionNeedsItsKeyAndExactlyOne)
{
    EXPECT_FALSE(IsWebProtectionEnabled(m_host.Get()));
    Set(kWebProtectionKey, L"ForcePhishingLookup_OnContentLoaded", 2);
    Set(kWebProtectionKey, L"ForcePhishingLookup_OnAnalysisDone", 1);
    EXPECT_TRUE(IsWebProtectionEnabled(m_host.Get()));
    EXPECT_FALSE(ReadForcedLookups(m_host.Get()).onContentLoaded);
    EXPECT_TRUE(ReadForcedLookups(m_host.Get()).onAnalysisDone);

    for (const uint32_t value : {0, 1, 2}) {
        Set(kWebProtectionKey, L"Enabled", value);
        EXPECT_EQ(IsWebProtectionEnabled(m_host.Get()), value == 1);
    }
}

TEST_F(PluginSettings, RatingsAreOnUnlessSwitchedOffAndNeedTheSettingsService)
{
    EXPECT_TRUE(RatingsOn());
    for (const uint32_t value : {0, 2}) {
        Set(kWayguardKey, L"Enabled", value);
        EXPECT_EQ(RatingsOn(), value != 0);
    }
    EXPECT_FALSE(m_writer);

    m_host->SetService(IHostSettingsService::kIid, nullptr);
    EXPECT_FALSE(RatingsOn());
}

TEST_F(PluginSettings, MissingSwitchesComeFromTheInstallOptions)
{
    for (const wchar_t* path : {kWayguardKey, kMarkupKey, kFormProtectionKey})
        MakeKey(path);
    EXPECT_TRUE(RatingsOn());
    EXPECT_EQ(Enabled(kWayguardKey), std::nullopt);

    Set(kInstallOptionsKey, L"DisableVarnoxDefault", 1);
    Set(kFormProtectionData, L"Enabled", 0);
    EXPECT_FALSE(RatingsOn());
    EXPECT_EQ(Enabled(kWayguardKey), 0U);
    EXPECT_EQ(Enabled(kMarkupKey), 1U);
    EXPECT_EQ(Enabled(kFormProtectionKey), std::nullopt);

    Set(kInstallOptionsKey, L"DisableVarnoxDefault", 0);
    Set(kFormProtectionData, L"Enabled", 1);
    EXPECT_FALSE(RatingsOn());
    EXPECT_EQ(Enabled(kFormProtectionKey), 1U);
}

} // namespace
} // namespace hexpane::test
