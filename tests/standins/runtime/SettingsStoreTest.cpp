#include "frame/ModuleLoader.h"
#include "frame/ObjectBase.h"
#include "frame/SettingsText.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Signal.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

using testing::ElementsAre;

struct Callback final : CObject<ISettingsChangeCallback> {
    HRESULT OnSettingsChanged(const wchar_t*) override { return changed.Set(), S_OK; }

    const Signal changed;
};

TEST(SettingsStore, ShowsWhatAnotherProcessWritesAndTellsOfIt)
{
    RefPtr<ISettingsStore> store;
    RefPtr<ISettingsKey> key;
    ASSERT_EQ(CreateSettingsManager(GetModuleLoader(), store), kOk);
    EXPECT_EQ(store->CreateKey(L"A\\B", key.Put()), kSettingsKeyCreated);
    EXPECT_EQ(store->CreateKey(L"a\\b\\", key.Put()), kOk);

    const auto callback = MakeObject<Callback>();
    uint32_t cookie = 0;
    ASSERT_EQ(store->RegisterChangeNotification(L"A\\B", 0, 0, callback.Get(), 0, &cookie), kOk);
    for (const uint32_t written : {5, 6}) {
        callback->changed.Reset();
        ASSERT_EQ(ChildProcess(L"SetSetting.exe", L"A\\B n " + std::to_wstring(written)).Finish(), 0U);
        EXPECT_TRUE(callback->changed.Wait());
        uint32_t read = 0;
        EXPECT_EQ(key->GetDword(L"n", &read), kOk);
        EXPECT_EQ(read, written);
    }
    EXPECT_EQ(store->UnregisterChangeNotification(cookie), kOk);
    EXPECT_EQ(callback->AddRef(), 2U);
    callback->Release();
}

TEST(SettingsStore, PresentsADataFileAsKeys)
{
    RefPtr<ISettingsStore> store;
    ASSERT_EQ(CreateSettingsDataManager(GetModuleLoader(), store), kOk);
    const std::wstring path = TempPath(L"data.dat");
    WriteFileBytes(path, "{ nonsense");
    EXPECT_EQ(store->OpenFile(path.c_str(), ISettingsStore::kOpenReadOnly, 0), E_FAIL);
    WriteFileBytes(path, R"({"Top": {"Sub": {}, "number": 3, "text": "\u00e9"}})");
    ASSERT_EQ(store->OpenFile(path.c_str(), ISettingsStore::kOpenReadOnly, 0), kOk);

    RefPtr<ISettingsKey> key;
    EXPECT_EQ(store->OpenKey(L"Top\\text", key.Put()), kSettingNotFound);
    ASSERT_EQ(store->OpenKey(L"top", key.Put()), kOk);
    std::wstring text;
    EXPECT_EQ(ReadSettingsText(*key, L"TEXT", text), kOk);
    EXPECT_EQ(text, L"\u00e9");

    RefPtr<ISettingsEnumerator> values, subkeys;
    std::vector<std::wstring> names;
    ASSERT_EQ(key->OpenValueEnumerator(values.Put()), kOk);
    ASSERT_EQ(store->OpenEnumerator(L"Top", subkeys.Put()), kOk);
    ReadSettingsNames(*values, names);
    ReadSettingsNames(*subkeys, names);
    EXPECT_THAT(names, ElementsAre(L"number", L"text", L"Sub"));
}

} // namespace
} // namespace hexpane::test
