// The DLL as a caller without our headers sees it: by names, ids and slot numbers.

#include "standins/host/core/Host.h"
#include "tests/support/Slots.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>

#include <windows.h>
#include <imagehlp.h>

namespace hexpane::test {
namespace {

using testing::ElementsAre;

constexpr GUID kPlugins[] = {MakeGuid("{3E9BAD84-2ABB-4139-B85C-A78616E14183}"),
                             MakeGuid("{A5E74B7E-0857-4203-BD0B-F3BB00866013}")};
constexpr GUID kPluginInterface = MakeGuid("{D695C161-70C3-40A5-BB90-CBE1FB6192ED}");

class Exports : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_module); }

    void TearDown() override
    {
        EXPECT_EQ(ObjectCount(), 0U);
        FreeLibrary(m_module);
        EXPECT_FALSE(GetModuleHandleW(L"Hexpane.dll"));
    }

    [[clang::no_sanitize("function")]] uint32_t GetFactory(const GUID& id, void** factory) const
    {
        return FindExport<uint32_t (*)(const GUID*, void**)>(m_module, MAKEINTRESOURCEA(1))(&id, factory);
    }

    uint32_t ObjectCount() const { return FindExport<uint32_t (*)()>(m_module, MAKEINTRESOURCEA(2))(); }

    template <class T>
    const T* At(DWORD address) const
    {
        return reinterpret_cast<const T*>(reinterpret_cast<const char*>(m_module) + address);
    }

    template <class T>
    const T* Directory(int index) const
    {
        return At<T>(ImageNtHeader(m_module)->OptionalHeader.DataDirectory[index].VirtualAddress);
    }

    const HMODULE m_module = LoadLibraryW(BinaryPath(L"Hexpane.dll").c_str());
};

TEST_F(Exports, AreTwoAndTheOnlyImportOutsideWindowsIsTheDelayedRuntime)
{
    const auto* exports = Directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT);
    EXPECT_EQ(exports->NumberOfNames, 2U);
    EXPECT_EQ(exports->Base + exports->NumberOfFunctions, 3U);
    EXPECT_EQ(GetProcAddress(m_module, "GetFactory"), GetProcAddress(m_module, MAKEINTRESOURCEA(1)));
    EXPECT_EQ(GetProcAddress(m_module, "GetObjectCount"), GetProcAddress(m_module, MAKEINTRESOURCEA(2)));

    for (const auto* entry = Directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT); entry->Name; ++entry) {
        const std::string name = At<char>(entry->Name);
        EXPECT_NE(GetFileAttributesA(("C:\\windows\\system32\\" + name).c_str()), INVALID_FILE_ATTRIBUTES) << name;
    }

    std::vector<std::string> delayed;
    for (const auto* entry = Directory<IMAGE_DELAYLOAD_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT);
         entry->DllNameRVA; ++entry)
        delayed.emplace_back(At<char>(entry->DllNameRVA));
    EXPECT_THAT(delayed, ElementsAre("qzL120U.dll"));
    EXPECT_NE(GetFileVersionInfoSizeW(BinaryPath(L"Hexpane.dll").c_str(), nullptr), 0U);
}

TEST_F(Exports, GiveANewFactoryForEachKnownId)
{
    void *first = &first, *second = nullptr, *asked = &asked;
    EXPECT_EQ(GetFactory(kPluginInterface, &first), 0x80010203);
    EXPECT_EQ(GetFactory(kPlugins[0], nullptr), 0x80010203);
    EXPECT_EQ(first, &first);

    ASSERT_EQ(GetFactory(kPlugins[0], &first), 0x00010000U);
    ASSERT_EQ(GetFactory(kPlugins[0], &second), 0x00010000U);
    EXPECT_EQ(ObjectCount(), 2U);

    EXPECT_EQ(CallSlot<uint32_t>(first, 0, &kPluginInterface, &asked), 0x80010200);
    EXPECT_EQ(asked, nullptr);
    for (const GUID& iid : {GUID{}, GUID{1, 0, 0, {}}, MakeGuid("{AE9A53F3-AF14-4C9D-A26E-77B5D287A9CF}")}) {
        EXPECT_EQ(CallSlot<uint32_t>(first, 0, &iid, nullptr), 0x80010203);
        EXPECT_EQ(CallSlot<uint32_t>(first, 0, &iid, &asked), 0x00010000U);
        EXPECT_EQ(CallSlot<uint64_t>(asked, 2), 1U);
    }
    EXPECT_EQ(CallSlot<uint64_t>(first, 2) + CallSlot<uint64_t>(second, 2), 0U);
}

TEST_F(Exports, MakePluginsThatServeAHostAndLeaveNothingBehind)
{
    const auto host = MakeObject<standin::Host>();
    host->Settings().Install();
    host->OpenTab(1);

    std::vector<void*> plugins;
    for (const GUID& id : kPlugins) {
        void *factory = nullptr, *plugin = nullptr;
        ASSERT_EQ(GetFactory(id, &factory), 0x00010000U);
        ASSERT_EQ(CallSlot<uint32_t>(factory, 3, &kPluginInterface, &plugin), 0x00010000U);
        CallSlot<uint64_t>(factory, 2);
        plugins.push_back(plugin);

        EXPECT_EQ(CallSlot<uint32_t>(plugin, 3, static_cast<IPluginHost*>(host.Get())), 0U);
        EXPECT_EQ(CallSlot<uint32_t>(plugin, 5, 1U), 0U);
        EXPECT_EQ(CallSlot<void*>(plugin, 7), nullptr);
    }
    EXPECT_EQ(host->Broker().Subscriptions(1).size(), 12U);

    for (void* plugin : plugins) {
        EXPECT_EQ(CallSlot<uint32_t>(plugin, 6, 1U), 0U);
        EXPECT_EQ(CallSlot<uint32_t>(plugin, 4), 0U);
        EXPECT_EQ(CallSlot<uint32_t>(plugin, 4), 1U);
        EXPECT_EQ(CallSlot<uint64_t>(plugin, 2), 0U);
    }
    host->CloseTab(1);
}

} // namespace
} // namespace hexpane::test
