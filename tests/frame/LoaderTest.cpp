/*
 * Loads product libraries from the runtime folder, by path and through the trust check, and
 * compares the result code of each way to fail. HEXPANE_RUNTIMEDIR is overridden for a scope to
 * move the folder. Whether a library is still mapped is asked of GetModuleHandleW, which takes no
 * reference itself.
 */
#include "frame/FactoryModule.h"
#include "frame/ModuleLoader.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

#include <hexpane/Channels.h>

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

TEST(ModuleLoader, ReportsARuntimeFolderThatIsTooLongOrLacksTheLibrary)
{
    // "C:\" takes 3 of the characters, so 250 means 247 times x. That is the first length reported
    // as too long; 261 gives the code for a missing library again.
    const std::pair<size_t, HRESULT> cases[] = {{249, kLibraryNotFound}, {250, kPathTooLong}, {261, kLibraryNotFound}};
    for (const auto& [length, result] : cases) {
        const ScopedVariable folder(L"HEXPANE_RUNTIMEDIR", L"C:\\" + std::wstring(length - 3, L'x'));
        RefPtr<ISettingsStore> store;
        EXPECT_EQ(CreateSettingsManager(GetModuleLoader(), store), result) << length;
    }
}

TEST(ModuleLoader, ReleasesWhatTheHolderHeldUnlessTheArgumentsAreBad)
{
    RefPtr<ISettingsStore> store;
    ASSERT_EQ(CreateSettingsManager(GetModuleLoader(), store), kOk);
    // A bad argument is found before the holder is touched, whereas the failed load below has
    // already emptied it.
    EXPECT_EQ(CreateSettingsManager(nullptr, store), kBadArgument);
    EXPECT_TRUE(store);
    EXPECT_EQ(CreateObjectFromProduct(L"missing.dll", kSettingsManagerClass, store), kLibraryNotFound);
    EXPECT_FALSE(store);
}

TEST(FactoryModule, KeepsALibraryOnlyWhenItHasBothExports)
{
    {
        CFactoryModule module;
        EXPECT_EQ(module.Load(nullptr), kBadArgument);
        EXPECT_EQ(module.Load(TempPath(L"missing.dll").c_str()), kLibraryNotFound);
        // This file can be loaded but lacks the exports, so it must be freed again.
        EXPECT_EQ(module.Load(BinaryPath(L"branding.loc").c_str()), kExportMissing);
        EXPECT_FALSE(GetModuleHandleW(L"branding.loc"));

        ASSERT_EQ(module.LoadFromRuntimeFolder(kTrustLibrary), kOk);
        // Once a library is held, Load succeeds without looking at the path, even a null one.
        EXPECT_EQ(module.Load(nullptr), kOk);
        // Declared after the module, so it is released before the library that holds its code
        // goes.
        RefPtr<ITrustObject> object;
        EXPECT_EQ(module.CreateObject(IChannelFactory::kClassId, ITrustObject::kIid, object.PutVoid()), kBadArgument);
        EXPECT_EQ(module.CreateObject(ITrustObject::kClassId, ITrustObject::kIid, object.PutVoid()), kOk);
    }
    EXPECT_FALSE(GetModuleHandleW(kTrustLibrary));
}

TEST(TrustedFactoryModule, ChecksAFileWhenThereIsATrustLibrary)
{
    const std::wstring forged = TempPath(L"forged.dll");
    WriteFileBytes(forged, "not a library");

    CTrustedFactoryModule checking;
    EXPECT_EQ(checking.CheckFile(TempPath(L"missing.dll").c_str()), kLibraryNotFound);
    EXPECT_EQ(checking.Load(forged.c_str()), kLibraryRefused);
    EXPECT_EQ(checking.Load(BinaryPath(kChannelLibrary).c_str()), kOk);

    const ScopedVariable folder(L"HEXPANE_RUNTIMEDIR", TempPath());
    // This folder has no trust library, so a new module accepts the file that was refused above.
    EXPECT_EQ(CTrustedFactoryModule().CheckFile(forged.c_str()), kOk);
}

} // namespace
} // namespace hexpane::test
