#include "phishing/server/ProxySettings.h"
#include "phishing/server/ZPEXVerdictCache.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TraceCapture.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

using namespace std::chrono;
using enum SettingsScope;

class StoredSettings : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_store.Initialize(), S_OK); }

    vxSettingsHelper m_store;
};

TEST_F(StoredSettings, VerdictCacheKeepsOnlyTheDayOfItsConstruction)
{
    for (const wchar_t* key : {L"VLX\\ZPEX\\2026-12-8\\deep", L"VLX\\ZPEX\\2026-12-9", L"VLX\\ZPEX\\other"})
        m_store.SetDword(Machine, key, L"n", 1);

    FakeClock clock((sys_days(2026y / 12 / 9) + 23h).time_since_epoch());
    CZPEXVerdictCache cache(clock);
    clock.Advance(2h);
    cache.Store(L"http://early.test/", Verdict::Trusted);
    ASSERT_EQ(cache.Init(), S_OK);
    cache.Store(L"http://a.test/", Verdict::SuspectedPhishing);
    cache.Store(L"http://a.test/", Verdict::KnownPhishing);

    std::vector<std::wstring> days;
    m_store.EnumNames(Machine, L"VLX\\ZPEX", days);
    EXPECT_THAT(days, testing::ElementsAre(L"2026-12-9"));

    uint32_t stored = 0;
    m_store.GetDword(Machine, L"VLX\\ZPEX\\2026-12-9", CZPEXVerdictCache::MakeValueName(L"http://a.test/").c_str(),
                     stored);
    EXPECT_EQ(stored, 5U);

    Verdict verdict{};
    EXPECT_FALSE(cache.Lookup(L"http://early.test/", verdict));
    EXPECT_FALSE(cache.Lookup(L"http://A.test/", verdict));
    EXPECT_TRUE(cache.Lookup(L"http://a.test/", verdict));
    EXPECT_EQ(verdict, Verdict::KnownPhishing);
}

TEST_F(StoredSettings, ChooseTheProxy)
{
    constexpr wchar_t kKey[] = L"Connections\\Proxy\\HTTP";
    ProxySettings proxy;
    EXPECT_EQ(LoadProxySettings(proxy), E_FAIL);

    m_store.SetString(Machine, kKey, L"Auto_Config_URL", L"http://wpad.test/proxy.pac");
    m_store.SetDword(Machine, kKey, L"Auto_Detect_DHCP_Enabled", 2);
    m_store.SetDword(Machine, kKey, L"Manual_Proxy_Enabled", 1);
    EXPECT_EQ(LoadProxySettings(proxy), S_OK);
    EXPECT_TRUE(proxy.autoDetect && proxy.autoConfigUrl.empty() && !proxy.manual);

    m_store.SetDword(Machine, kKey, L"Auto_Config_Enabled", 1);
    m_store.SetString(Machine, kKey, L"Manual_Proxy_Server", L"proxy.test");
    m_store.SetString(Machine, kKey, L"Username", L"me");
    EXPECT_EQ(LoadProxySettings(proxy), S_OK);
    EXPECT_EQ(proxy.autoConfigUrl, L"http://wpad.test/proxy.pac");
    EXPECT_EQ(proxy.manual.value().Address(), L"proxy.test:80");
    EXPECT_FALSE(proxy.manual->HasCredentials());

    const TraceCapture traces;
    m_store.SetDword(Machine, kKey, L"Manual_Proxy_Port", 0);
    m_store.SetString(Machine, kKey, L"Password", L"secret");
    EXPECT_EQ(LoadProxySettings(proxy), S_OK);
    EXPECT_EQ(proxy.manual.value().Address(), L"proxy.test");
    EXPECT_TRUE(proxy.manual->HasCredentials());
    EXPECT_THAT(traces.Lines(), testing::Each(testing::Not(testing::HasSubstr(L"secret"))));
}

} // namespace
} // namespace hexpane::test
