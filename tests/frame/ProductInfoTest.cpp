#include "frame/ProductInfo.h"

#include "base/platform/Module.h"
#include "frame/ResourceModule.h"
#include "frame/SettingsHelper.h"
#include "standins/product/branding/Branding.h"
#include "tests/support/MachineKey.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

#include <hexpane/RuntimeExports.h>

#include <gmock/gmock.h>

#include <filesystem>

namespace hexpane::test {
namespace {

void SetSetting(const wchar_t* path, const wchar_t* name, uint32_t value)
{
    vxSettingsHelper settings;
    settings.Initialize();
    ASSERT_EQ(settings.SetDword(SettingsScope::Machine, path, name, value), S_OK);
}

TEST(ProductInfoSerial, PrefersTheBrandingModulesNameToTheRegistrys)
{
    ProductInfo product;
    EXPECT_EQ(product.GetProductName(), std::nullopt);

    const MachineKey key(qzGetProductRegistryKey(), L"PRODUCTNAME", L"From the registry");
    EXPECT_EQ(product.GetProductName(), L"From the registry");

    vxSettingsHelper settings;
    settings.Initialize();
    settings.SetString(SettingsScope::Machine, L"VLX\\Product", L"HelpFile", L"C:\\help.chm");
    SetSetting(L"VLX\\Product", L"ProductID", 1);
    SetSetting(L"VLX\\Product", L"NameResID", BRANDING_PRODUCT_NAME);
    SetSetting(L"VLX\\Product", L"IconResID", BRANDING_PRODUCT_ICON + 1);
    EXPECT_EQ(product.GetProductName(), L"From the registry");

    SetSetting(L"VLX\\Product", L"IconResID", BRANDING_PRODUCT_ICON);
    EXPECT_EQ(product.GetProductName(), L"Hexpane");
}

TEST(ProductInfo, AsksForTheVersionUntilThereIsOne)
{
    ProductInfo product;
    const ScopedVariable folder(L"HEXPANE_INSTALLCACHEDIR", L"C:\\Cache\\");
    EXPECT_EQ(product.GetVersion(), L"");
    folder.Set(L"C:\\Cache\\2.5.1");
    EXPECT_EQ(product.GetVersion(), L"2.5.1");
    folder.Set(L"C:\\Cache\\3");
    EXPECT_EQ(product.GetVersion(), L"2.5.1");
}

TEST(ProductInfo, ReadsWhetherItStandsAloneOnce)
{
    ProductInfo before, after;
    EXPECT_FALSE(before.IsStandalone());
    SetSetting(kInstallOptionsKey, L"StandaloneVaultix", 1);
    EXPECT_FALSE(before.IsStandalone());
    EXPECT_TRUE(after.IsStandalone());
}

TEST(ResourceModule, IsLocalisedOnlyWhenItsExtensionSaysSo)
{
    const ScopedVariable folder(L"HEXPANE_INSTALLDIR", TempPath());
    wchar_t language[5];
    std::swprintf(language, 5, L"%04x", GetUserDefaultUILanguage());
    std::filesystem::create_directory(TempPath(language));

    for (const std::string name : {"brand.LOC", "brand.dll"}) {
        std::filesystem::copy_file(BinaryPath(L"branding.loc"), std::filesystem::path(TempPath(language)) / name);
        WriteFileBytes(TempPath(L"stdres.dat"), "[MODULES]\r\nbranding.loc=%INSTALLDIR%\\" + name);
        const UniqueModule module(LoadResourceModule());
        EXPECT_EQ(static_cast<bool>(module), name == "brand.LOC");
    }
}

TEST(ResourceModule, TextsAreLookedForInTheCurrentModuleAndThenInTheBrandingModule)
{
    const UniqueModule current(LoadLibraryExW(BinaryPath(L"branding.loc").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    const std::wstring name(FindResourceString(current.Get(), BRANDING_PRODUCT_NAME));
    ASSERT_NE(name, L"");

    ResourceModules modules; // the install folder is the runtime's, which holds the branding module
    EXPECT_EQ(modules.FindString(current.Get(), BRANDING_PRODUCT_NAME), name);
    EXPECT_EQ(modules.FindString(nullptr, BRANDING_PRODUCT_NAME), name);
    EXPECT_EQ(modules.FindString(nullptr, 0xFFFF), L"");

    const ScopedVariable folder(L"HEXPANE_INSTALLDIR", TempPath(L"nothing"));
    ResourceModules without;
    EXPECT_EQ(without.FindString(nullptr, BRANDING_PRODUCT_NAME), L"");
    EXPECT_EQ(without.FindString(current.Get(), BRANDING_PRODUCT_NAME), name);
}

} // namespace
} // namespace hexpane::test
