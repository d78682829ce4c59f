/*
 * Loads configuration files through ConfigurationMgr and checks what a Configuration then tells
 * those who wait for its parts. The Loading fixture compiles a small description into a file
 * image, and its tests change, cut or encrypt that image before Load writes it to disk and reads
 * it back. Sections asks for the state without blocking, while WaitWhile starts a real wait and
 * acts during it. The last test covers the two counted holder objects.
 */
#include "phishing/engine/ConfigurationHolder.h"
#include "phishing/engine/ConfigurationMgr.h"
#include "phishing/engine/IndicatorsDataHolder.h"
#include "phishing/storage/Encryption.h"
#include "standins/services/publisher/Description.h"
#include "tests/phishing/config/ImageBytes.h"
#include "tests/support/Signal.h"
#include "tests/support/TestEnvironment.h"

#include <chrono>
#include <functional>

namespace hexpane::test {
namespace {

using namespace std::chrono_literals;
using standin::AsFileContents;
using standin::CompileDescription;

constexpr char kDescription[] = R"({"blockList": ["evil.test"], "safeList": ["good.test"],
                                    "indicators": [{"expressions": []}]})";

class Loading : public testing::Test {
protected:
    bool Load(std::string_view contents)
    {
        WriteFileBytes(TempPath(L"rzpw.dat"), contents);
        return ConfigurationMgr::LoadConfigFile(TempPath(L"rzpw.dat"), m_config, m_indicators);
    }

    // Whether the proxy patterns, the block list, the safe lists and everything are there.
    std::array<bool, 4> Sections()
    {
        // With the stop event already set, a wait for a part that is not there returns false at
        // once, while a loaded part still gives true.
        m_stop.Set();
        m_config.m_stopEvent = m_stop.Handle();
        return {m_config.WaitOnProxyPatternsLoaded(), m_config.WaitOnBlocklistLoaded(), m_config.WaitOnSafeListLoaded(),
                m_config.WaitOnConfigFullyLoaded()};
    }

    // Waits for the whole configuration. The action runs once that wait has begun, since it pumps messages.
    bool WaitWhile(std::function<void()> action)
    {
        // A timer callback is a plain function pointer and cannot capture, so the action is passed
        // through a static.
        static std::function<void()> s_action;
        s_action = std::move(action);
        m_config.m_stopEvent = m_stop.Handle();
        SetTimer(nullptr, 0, USER_TIMER_MINIMUM, [](HWND, UINT, UINT_PTR timer, DWORD) {
            // The timer would repeat, so it is stopped before the action runs. The exchange
            // empties the static first, and the check below that it is empty proves that the
            // action ran.
            KillTimer(nullptr, timer);
            std::exchange(s_action, nullptr)();
        });

        const auto start = std::chrono::steady_clock::now();
        const bool loaded = m_config.WaitOnConfigFullyLoaded();
        // A wait that times out also returns false, which two of the tests expect, so only the
        // elapsed time tells the cases apart.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 9s) << "the wait ran into its time-out";
        EXPECT_FALSE(s_action);
        return loaded;
    }

    const std::string m_file = AsFileContents(CompileDescription(kDescription));
    Signal m_stop;
    Configuration m_config;
    IndicatorsData m_indicators;
};

TEST_F(Loading, OnlyPlainFilesLoad)
{
    EXPECT_FALSE(ConfigurationMgr::LoadConfigFile(TempPath(L"missing.dat"), m_config, m_indicators));
    EXPECT_FALSE(Load("\xFC" + m_file.substr(1)));

    Bytes image = CompileDescription(kDescription);
    Encrypt(image.data(), image.data(), static_cast<uint32_t>(image.size()));
    EXPECT_FALSE(Load("\xFF" + AsFileContents(image).substr(1)));
    EXPECT_EQ(Sections(), (std::array{false, false, false, false}));

    EXPECT_TRUE(Load("\xFD" + m_file.substr(1)));
    EXPECT_EQ(Sections(), (std::array{true, true, true, true}));
    EXPECT_EQ(m_indicators.Count(), 1U);
}

TEST_F(Loading, AnImageOfAnotherVersionAnnouncesNothing)
{
    EXPECT_FALSE(Load(std::string(m_file).replace(sizeof(FileCode), 1, "\x09")));
    EXPECT_EQ(Sections(), (std::array{false, false, false, false}));
}

TEST_F(Loading, WhatWasReadBeforeAFailureStaysUsable)
{
    const Bytes key = FromHex("#good.test");
    // The file is cut just before the hash of "good.test", so the block list is complete and the
    // safe list is not. If the hash were not found, substr would keep the whole file and the load
    // would succeed, which fails this check.
    EXPECT_FALSE(Load(m_file.substr(0, m_file.find(std::string(key.begin(), key.end())))));
    m_config.Abandon();
    EXPECT_EQ(Sections(), (std::array{true, true, false, false}));
    std::wstring name;
    EXPECT_TRUE(m_config.m_blockList.ContainsHost(L"evil.test", name));
}

TEST_F(Loading, NoTruncatedFileCountsAsFullyLoaded)
{
    for (size_t size = 0; size < m_file.size(); ++size) {
        WriteFileBytes(TempPath(L"cut.dat"), m_file.substr(0, size));
        Configuration configuration;
        IndicatorsData indicators;
        ASSERT_FALSE(ConfigurationMgr::LoadConfigFile(TempPath(L"cut.dat"), configuration, indicators)) << size;
        ASSERT_FALSE(configuration.IsFullyLoaded()) << size;
    }
}

TEST_F(Loading, AWaitEndsWithTheLoad)
{
    EXPECT_TRUE(WaitWhile([&] { Load(m_file); }));
    // Abandoning after a complete load has no effect.
    m_config.Abandon();
    EXPECT_FALSE(m_config.IsAbandoned());
}

TEST_F(Loading, AWaitEndsWithTheStopEvent)
{
    EXPECT_FALSE(WaitWhile([&] { m_stop.Set(); }));
}

TEST_F(Loading, AWaitEndsWhenThePairIsAbandoned)
{
    EXPECT_FALSE(WaitWhile([&] {
        // Without its last byte the file fails to load, so the wait has to end through Abandon.
        Load(m_file.substr(0, m_file.size() - 1));
        m_config.Abandon();
    }));
    EXPECT_TRUE(m_config.IsAbandoned());
}

template <class Holder>
void ExpectCountedObjectWithoutInterfaces()
{
    RefPtr<Holder> holder;
    ASSERT_EQ(Holder::CreateInstance(holder.Put()), S_OK);
    EXPECT_EQ(ModuleObjectCount::Get(), 1U);

    // The pointer starts non-null, so that the check below shows that a failed query clears it.
    void* found = &holder;
    EXPECT_EQ(holder->QueryInterface(kObjectBaseIid, &found), kNoInterface);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(holder->QueryInterface(kObjectBaseIid, nullptr), kBadArgument);
    // Detach hands over the only reference. A result of 0 shows that the failed queries added
    // none, and it frees the object, so the next holder type can again expect a module count of 1.
    EXPECT_EQ(holder.Detach()->Release(), 0U);
}

TEST(Holders, AreCountedObjectsWithoutInterfaces)
{
    ExpectCountedObjectWithoutInterfaces<ConfigurationHolder>();
    ExpectCountedObjectWithoutInterfaces<IndicatorsDataHolder>();
}

} // namespace
} // namespace hexpane::test
