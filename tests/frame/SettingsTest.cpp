#include "base/platform/User.h"
#include "frame/ModuleLoader.h"
#include "frame/SettingsHelper.h"
#include "frame/SettingsWriter.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

using enum SettingsScope;
using testing::ElementsAre;

class Settings : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_settings.Initialize(), S_OK); }

    std::optional<uint32_t> Dword(const std::wstring& path, const wchar_t* name, SettingsScope scope = Machine)
    {
        uint32_t value = 0;
        return m_settings.GetDword(scope, path.c_str(), name, value) == S_OK ? std::optional(value) : std::nullopt;
    }

    vxSettingsHelper m_settings;
};

TEST_F(Settings, TellAMissingKeyFromAMissingValue)
{
    uint32_t number = 5;
    std::wstring text = L"kept";
    EXPECT_EQ(m_settings.GetDword(Machine, L"A\\B", L"n", number), S_FALSE);
    EXPECT_EQ(m_settings.GetString(Machine, L"A\\B", L"t", text), E_FAIL);

    ASSERT_EQ(m_settings.SetDword(Machine, L"A\\B", L"other", 1), S_OK);
    EXPECT_EQ(m_settings.GetDword(Machine, L"A\\B", L"n", number), E_FAIL);
    EXPECT_EQ(m_settings.GetString(Machine, L"A\\B", L"t", text), E_FAIL);
    EXPECT_EQ(number, 5U);
    EXPECT_EQ(text, L"kept");

    for (const std::wstring& written : {std::wstring(), std::wstring(1000, L'\u00E9')}) {
        ASSERT_EQ(m_settings.SetString(Machine, L"A\\B", L"t", written.c_str()), S_OK);
        EXPECT_EQ(m_settings.GetString(Machine, L"A\\B", L"t", text), S_OK);
        EXPECT_EQ(text, written);
    }
}

TEST_F(Settings, KeepAUsersKeysApartButListTheMachines)
{
    m_settings.SetDword(User, L"K\\mine", L"n", 1);
    m_settings.SetDword(Machine, L"K\\a\\deep", L"n", 2);
    m_settings.SetDword(Machine, L"K\\b", L"n", 3);
    EXPECT_EQ(Dword(L"K\\mine", L"n", User), 1U);
    EXPECT_EQ(Dword(L"K\\mine", L"n"), std::nullopt);
    EXPECT_EQ(Dword(L"USERS\\" + *CurrentUserName() + L"\\K\\mine", L"n"), 1U);

    std::vector<std::wstring> names;
    EXPECT_EQ(m_settings.EnumNames(User, L"K", names), S_OK);
    EXPECT_THAT(names, ElementsAre(L"a", L"b"));

    EXPECT_EQ(m_settings.DeleteKey(User, L"K"), S_OK);
    EXPECT_EQ(m_settings.DeleteKey(Machine, L"K\\a"), S_OK);
    EXPECT_EQ(m_settings.DeleteKey(Machine, L"K\\a"), E_FAIL);
    EXPECT_EQ(Dword(L"K\\mine", L"n", User), std::nullopt);
    EXPECT_EQ(Dword(L"K\\b", L"n"), 3U);
}

TEST_F(Settings, NeedAStore)
{
    const ScopedVariable folder(L"HEXPANE_RUNTIMEDIR", TempPath());
    vxSettingsHelper helper;
    uint32_t number = 0;
    EXPECT_EQ(helper.Initialize(), E_FAIL);
    EXPECT_EQ(helper.GetDword(Machine, L"K", L"n", number), E_FAIL);
    EXPECT_EQ(helper.SetDword(Machine, L"K", L"n", 1), E_FAIL);
    EXPECT_EQ(helper.DeleteKey(Machine, L"K"), S_OK);
    EXPECT_FALSE(CSettingsWriter::GetInstance(nullptr));
}

TEST_F(Settings, WriterIsSharedWhileItLivesAndKeepsAStoredValue)
{
    RefPtr<CSettingsWriter> writer = CSettingsWriter::GetInstance(GetModuleLoader());
    EXPECT_EQ(CSettingsWriter::GetInstance(nullptr), writer);
    EXPECT_EQ(writer->GetOwner(), GetModuleLoader());

    uint32_t value = 7;
    EXPECT_EQ(writer->ReadOrInitDword(L"K", L"n", value), S_OK);
    value = 1;
    EXPECT_EQ(writer->ReadOrInitDword(L"K", L"n", value), S_OK);
    EXPECT_EQ(value, 7U);
    EXPECT_EQ(writer->WriteEnabled(L"New", 2), S_OK);
    EXPECT_EQ(Dword(L"New", L"Enabled"), 2U);

    writer.Reset();
    EXPECT_EQ(CSettingsWriter::GetInstance(nullptr)->GetOwner(), nullptr);
}

TEST_F(Settings, WriterFailsWhenItsWriteDoes)
{
    WriteFileBytes(TempPath(L"readonly.dat"), R"({"K": {}})");
    RefPtr<ISettingsStore> readOnly;
    ASSERT_EQ(CreateSettingsDataManager(GetModuleLoader(), readOnly), kOk);
    ASSERT_EQ(readOnly->OpenFile(TempPath(L"readonly.dat").c_str(), ISettingsStore::kOpenReadOnly, 0), kOk);

    const auto writer = MakeObject<CSettingsWriter>(readOnly);
    uint32_t value = 1;
    EXPECT_EQ(writer->ReadOrInitDword(L"K", L"n", value), E_FAIL);
    EXPECT_EQ(writer->WriteEnabled(L"K", 1), E_FAIL);
}

} // namespace
} // namespace hexpane::test
