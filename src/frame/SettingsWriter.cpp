#include "frame/SettingsWriter.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/CriticalSection.h"
#include "frame/ModuleLoader.h"

#include <mutex>

namespace hexpane {
namespace {

constexpr uint32_t kPlainCommit = 0;
constexpr uint32_t kSwitchCommit = 1;

// The count falls to 0 and the pointer is cleared in one step, so that GetInstance never revives a dying writer.
CriticalSection g_instanceLock;
CSettingsWriter* g_instance = nullptr;

} // namespace

RefPtr<CSettingsWriter> CSettingsWriter::GetInstance(IObjectOwner* owner)
{
    return Guarded(nullptr, [&]() -> RefPtr<CSettingsWriter> {
        const std::scoped_lock lock(g_instanceLock);
        if (g_instance)
            return g_instance;

        Trace(Severity::Information, L"Creating the settings writer");
        RefPtr<CSettingsWriter> writer = MakeObject<CSettingsWriter>();
        if (const HRESULT result = writer->Initialize(); FAILED(result)) {
            writer.Reset();
            Trace(Severity::Error, L"Cannot initialise the settings writer: {}", Hex(result));
            Trace(Severity::Error, L"There is no settings writer");
            return nullptr;
        }

        if (owner)
            writer->AttachOwner(owner);
        g_instance = writer.Get();
        Trace(Severity::Information, L"The settings writer is {}", g_instance);
        return writer;
    });
}

uint64_t CSettingsWriter::Release()
{
    {
        const std::scoped_lock lock(g_instanceLock);
        if (const uint64_t left = DropReference(); left != 0)
            return left;
        if (g_instance == this) {
            Trace(Severity::Information, L"The settings writer {} is going", this);
            g_instance = nullptr;
        }
    }
    Dispose();
    return 0;
}

HRESULT CSettingsWriter::WriteEnabled(const wchar_t* path, uint32_t value)
{
    RefPtr<ISettingsKey> key;
    bool created = false;
    if (FAILED(OpenOrCreateKey(path, key, created)))
        return E_FAIL;

    if (const HRESULT result = key->SetDword(kEnabledValue, value); FAILED(result)) {
        Trace(Severity::Error, L"Cannot switch {} to {}: {}", path, value, Hex(result));
        return E_FAIL;
    }
    return Commit(key.Get(), kSwitchCommit);
}

HRESULT CSettingsWriter::ReadOrInitDword(const wchar_t* path, const wchar_t* name, uint32_t& value)
{
    if (!name)
        return E_INVALIDARG;

    RefPtr<ISettingsKey> key;
    bool created = false;
    if (FAILED(OpenOrCreateKey(path, key, created)))
        return E_FAIL;

    uint32_t stored = 0;
    HRESULT result = key->GetDword(name, &stored);
    if (SUCCEEDED(result)) {
        value = stored;
        if (!created)
            return S_OK;
    } else if (result == kSettingNotFound) {
        result = key->SetDword(name, value);
    }
    if (FAILED(result)) {
        Trace(Severity::Error, L"Cannot read {}\\{} or set it to {}: {}", path, name, value, Hex(result));
        return E_FAIL;
    }
    return Commit(key.Get(), kPlainCommit);
}

HRESULT CSettingsWriter::Initialize()
{
    Trace(Severity::Information, L"Initialising the settings writer");
    RefPtr<ISettingsStore> store;
    const HRESULT result = CreateSettingsManager(GetModuleLoader(), store);
    m_manager = Query<ISettingsManager>(store);
    if (FAILED(result) || !m_manager) {
        Trace(Severity::Error, L"The settings writer gets no settings manager: {}", Hex(result));
        return FAILED(result) ? result : S_FALSE;
    }
    return S_OK;
}

void CSettingsWriter::Uninitialize()
{
    Trace(Severity::Information, L"Uninitialising the settings writer");
    m_manager.Reset();
}

HRESULT CSettingsWriter::OpenOrCreateKey(const wchar_t* path, RefPtr<ISettingsKey>& key, bool& created)
{
    if (!m_manager)
        return E_FAIL;

    HRESULT result = m_manager->OpenKey(path, key.Put());
    created = result == kSettingNotFound;
    if (created)
        result = m_manager->CreateKey(path, key.Put());
    if (FAILED(result) || !key) {
        Trace(Severity::Error, L"Cannot open or create the key {}: {}", path, Hex(result));
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CSettingsWriter::Commit(ISettingsKey* key, uint32_t flags)
{
    if (const HRESULT result = m_manager->Commit(key, flags); FAILED(result)) {
        Trace(Severity::Error, L"Cannot commit a key: {}", Hex(result));
        return E_FAIL;
    }
    return S_OK;
}

} // namespace hexpane
