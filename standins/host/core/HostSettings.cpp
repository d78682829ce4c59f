/*
 * Serves settings from one shared store, which is created on first use and then reused. Reads go
 * through OpenKey, which wraps the store's key in the interface that the host offers; writes go
 * through CreateKey and are committed value by value. The lock guards the store pointer and the
 * set of flagged instances.
 */
#include "standins/host/core/HostSettings.h"

#include "base/diagnostics/Guard.h"
#include "frame/OutParameter.h"
#include "standins/host/core/ProductLibraries.h"
#include "standins/product/branding/Branding.h"

#include <algorithm>
#include <mutex>

namespace hexpane::standin {
namespace {

constexpr wchar_t kProductKey[] = LR"(VLX\Product)";
constexpr wchar_t kFormProtectionKey[] = LR"(Dynamic\VLX\Settings\Wayguard\QuelvixPIIFormProtection)";
constexpr const wchar_t* kInstalledKeys[] = {
    LR"(Dynamic\VLX\Settings\InstOps)",
    LR"(Dynamic\VLX\Settings\WebProtection)",
    LR"(Dynamic\VLX\Settings\Wayguard\Wayguard)",
    LR"(Dynamic\VLX\Settings\Wayguard\Markup)",
};

class Key final : public CObject<IHostSettingsKey> {
public:
    explicit Key(RefPtr<ISettingsKey> key) : m_key(std::move(key)) {}

    HRESULT GetDword(const wchar_t* name, uint32_t* value) override
    {
        const HRESULT result = m_key->GetDword(name, value);
        // Folds success codes such as S_FALSE into S_OK; failures pass unchanged.
        return FAILED(result) ? result : S_OK;
    }

private:
    const RefPtr<ISettingsKey> m_key;
};

} // namespace

bool HostSettings::Install()
{
    // Stops at the first step that fails, so false can leave some of the keys made. The last value
    // is written only when it cannot be read: a stored 0 is a present optional and stays 0.
    return InstallProduct() &&
           std::ranges::all_of(kInstalledKeys, [&](const wchar_t* path) { return !!CreateKey(path); }) &&
           (GetDword(kFormProtectionKey, L"Enabled") || SetDword(kFormProtectionKey, L"Enabled", 1));
}

bool HostSettings::SetDword(const wchar_t* path, const wchar_t* name, uint32_t value)
{
    const RefPtr<ISettingsKey> key = CreateKey(path);
    // Store() needs no null check: a key can only have come from a store that exists, and m_store
    // is not reset.
    return key && SUCCEEDED(key->SetDword(name, value)) && SUCCEEDED(Store()->Commit(key.Get(), 0));
}

std::optional<uint32_t> HostSettings::GetDword(const wchar_t* path, const wchar_t* name)
{
    RefPtr<IHostSettingsKey> key;
    uint32_t value = 0;
    // A missing store, key or value gives nullopt, which keeps "absent" apart from a stored 0.
    if (FAILED(OpenKey(path, key.Put())) || FAILED(key->GetDword(name, &value)))
        return std::nullopt;
    return value;
}

void HostSettings::SetInstanceFlag(InstanceId instance)
{
    const std::scoped_lock lock(m_lock);
    m_flagged.insert(instance);
}

HRESULT HostSettings::GetBrowserType(BrowserKind* kind)
{
    return CopyOut(m_kind, kind);
}

HRESULT HostSettings::GetInstanceFlag(InstanceId instance, uint8_t* flag)
{
    const std::scoped_lock lock(m_lock);
    return CopyOut(m_flagged.contains(instance), flag);
}

HRESULT HostSettings::OpenKey(const wchar_t* path, IHostSettingsKey** key)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        const RefPtr<ISettingsManager> store = Store();
        RefPtr<ISettingsKey> stored;
        if (const HRESULT result = store ? store->OpenKey(path, stored.Put()) : E_FAIL; FAILED(result))
            return result;
        return CopyOut(MakeObject<Key>(std::move(stored)), key);
    });
}

bool HostSettings::InstallProduct()
{
    // ProductID marks a finished installation. It is tested first and written last, so a run that
    // failed midway is repeated in full by the next one.
    if (GetDword(kProductKey, L"ProductID"))
        return true;
    const RefPtr<ISettingsKey> key = CreateKey(kProductKey);
    return key && SUCCEEDED(key->SetString(L"HelpFile", L"")) &&
           SetDword(kProductKey, L"NameResID", BRANDING_PRODUCT_NAME) &&
           SetDword(kProductKey, L"IconResID", BRANDING_PRODUCT_ICON) && SetDword(kProductKey, L"ProductID", 1);
}

RefPtr<ISettingsManager> HostSettings::Store()
{
    const std::scoped_lock lock(m_lock);
    // Creation happens under the lock, so two threads cannot make two stores. A failure leaves
    // m_store null and the next call tries again.
    if (!m_store)
        m_store = CreateProductObject<ISettingsStore>(kSettingsLibrary, kSettingsManagerClass);
    return m_store;
}

RefPtr<ISettingsKey> HostSettings::CreateKey(const wchar_t* path)
{
    RefPtr<ISettingsKey> key;
    if (const RefPtr<ISettingsManager> store = Store())
        store->CreateKey(path, key.Put());
    return key;
}

} // namespace hexpane::standin
