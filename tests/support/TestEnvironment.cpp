#include "tests/support/TestEnvironment.h"

#include "base/diagnostics/TraceReceivers.h"
#include "base/platform/Module.h"
#include "base/platform/Path.h"
#include "frame/ObjectBase.h"
#include "standins/runtime/Profile.h"
#include "tests/support/Signal.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace hexpane::test {
namespace {

std::wstring Below(std::wstring folder, std::wstring_view name)
{
    std::wstring path = name.empty() ? std::move(folder) : JoinPath(folder, name);
    std::ranges::replace(path, L'/', L'\\');
    return path;
}

void ClearWorld()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, standin::ProfileRegistryKey().c_str());
    std::error_code ignored;
    std::filesystem::remove_all(TempPath(), ignored);
}

class FreshWorld final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        ClearWorld();
        std::filesystem::create_directories(TempPath());
        m_objectsBefore = ModuleObjectCount::Get();
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        // A worker lets go of its objects a moment after it has given the answer that the test waited for.
        const uint64_t deadline = GetTickCount64() + kPatience;
        while (ModuleObjectCount::Get() != m_objectsBefore && GetTickCount64() < deadline)
            Sleep(1);
        EXPECT_EQ(ModuleObjectCount::Get(), m_objectsBefore) << "The test left objects behind.";
        ClearWorld();
    }

    uint32_t m_objectsBefore = 0;
};

} // namespace

std::wstring TempPath(std::wstring_view name)
{
    return Below(std::filesystem::temp_directory_path() / (std::wstring(L"hexpane-") + qzGetInstanceName()), name);
}

std::wstring BinaryPath(std::wstring_view name)
{
    return Below(std::filesystem::path(ModulePath(nullptr)).parent_path(), name);
}

std::wstring SourcePath(std::wstring_view name)
{
    // Wine shows the whole file system as drive Z.
    return Below(L"Z:" HEXPANE_SOURCE_DIR, name);
}

void WriteFileBytes(const std::wstring& path, std::string_view bytes)
{
    const std::filesystem::path file(path);
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(std::ofstream(file, std::ios::binary) << bytes << std::flush);
}

} // namespace hexpane::test

int main(int argc, char** argv)
{
    using namespace hexpane::test;

    SetEnvironmentVariableW(L"HEXPANE_PROFILE", (L"Test" + std::to_wstring(GetCurrentProcessId())).c_str());
    SetEnvironmentVariableW(L"HEXPANE_VLXDataDir", TempPath().c_str());
    SetEnvironmentVariableW(L"HEXPANE_APPDATA", TempPath().c_str());
    const hexpane::RuntimeTraceLog traceLog;

    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshWorld);
    return RUN_ALL_TESTS();
}
