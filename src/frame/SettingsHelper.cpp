#include "frame/SettingsHelper.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/User.h"
#include "frame/ModuleLoader.h"
#include "frame/SettingsText.h"

#include <hexpane/Runtime.h>

#include <mutex>

namespace hexpane {

HRESULT vxSettingsHelper::Initialize()
{
    return Guarded(E_FAIL, [&] {
        const std::scoped_lock lock(m_lock);
        if (m_initialized)
            return S_OK;

        RefPtr<ISettingsStore> store;
        if (const HRESULT result = CreateSettingsManager(GetModuleLoader(), store); FAILED(result)) {
            Trace(Severity::Error, L"Cannot create the settings manager: {}", Hex(result));
            return E_FAIL;
        }
        m_manager = Query<ISettingsManager>(store);
        if (!m_manager) {
            Trace(Severity::Error, L"The settings store has no manager interface");
            return E_FAIL;
        }

        std::optional<std::wstring> user = CurrentUserName();
        if (!user) {
            Trace(Severity::Error, L"Cannot read the user's name: error {}", GetLastError());
            return E_FAIL;
        }
        if (FAILED(m_manager->OpenUserStore(user->c_str())) && FAILED(m_manager->CreateUserStore(user->c_str())))
            Trace(Severity::Warning, L"Cannot prepare the settings of {}", *user);

        m_userName = std::move(*user);
        m_initialized = true;
        return S_OK;
    });
}

HRESULT vxSettingsHelper::GetDword(SettingsScope scope, const wchar_t* path, const wchar_t* name, uint32_t& value)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        RefPtr<ISettingsKey> key;
        if (const HRESULT opened = OpenWhenInitialized(scope, path, key); FAILED(opened) || !key)
            return FAILED(opened) ? opened : S_FALSE;

        uint32_t stored = 0;
        if (const HRESULT result = key->GetDword(name, &stored); FAILED(result)) {
            Trace(Severity::Error, L"Cannot read the DWORD {}\\{}: {}", path, name, Hex(result));
            return E_FAIL;
        }
        value = stored;
        return S_OK;
    });
}

HRESULT vxSettingsHelper::GetString(SettingsScope scope, const wchar_t* path, const wchar_t* name, std::wstring& text)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        RefPtr<ISettingsKey> key;
        if (FAILED(OpenWhenInitialized(scope, path, key)))
            return E_FAIL;
        if (!key) {
            Trace(Severity::Error, L"There is no key {}", path);
            return E_FAIL;
        }

        if (const HRESULT result = ReadSettingsText(*key, name, text); FAILED(result)) {
            Trace(Severity::Error, L"Cannot read the string {}\\{}: {}", path, name, Hex(result));
            return E_FAIL;
        }
        return S_OK;
    });
}

template <class Write>
HRESULT vxSettingsHelper::WriteValue(SettingsScope scope, const wchar_t* path, Write write)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        RefPtr<ISettingsKey> key;
        OpenWhenInitialized(scope, path, key);
        if (!key && (!m_initialized || FAILED(CreateKey(scope, path, key)))) {
            // Another process may have created it meanwhile.
            if (const HRESULT reopened = OpenWhenInitialized(scope, path, key); FAILED(reopened))
                return reopened;
        }
        if (!key) {
            Trace(Severity::Error, L"Cannot open or create the key {}", path);
            return E_FAIL;
        }
        return SUCCEEDED(write(*key)) && SUCCEEDED(CommitKey(key.Get())) ? S_OK : E_FAIL;
    });
}

HRESULT vxSettingsHelper::SetDword(SettingsScope scope, const wchar_t* path, const wchar_t* name, uint32_t value)
{
    return WriteValue(scope, path, [&](ISettingsKey& key) { return key.SetDword(name, value); });
}

HRESULT vxSettingsHelper::SetString(SettingsScope scope, const wchar_t* path, const wchar_t* name, const wchar_t* text)
{
    return WriteValue(scope, path, [&](ISettingsKey& key) { return key.SetString(name, text); });
}

HRESULT vxSettingsHelper::EnumNames(SettingsScope, const wchar_t* path, std::vector<std::wstring>& names)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        RefPtr<ISettingsEnumerator> subkeys;
        return OpenEnumerator(path, subkeys) == S_OK ? ReadSettingsNames(*subkeys, names) : E_FAIL;
    });
}

HRESULT vxSettingsHelper::DeleteKey(SettingsScope scope, const wchar_t* path)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        std::wstring fullPath = path;
        if (scope == SettingsScope::User) {
            const std::optional<std::wstring> user = CurrentUserName();
            if (!user || !qzFormatString(fullPath, L"%s\\%s\\%s", L"USERS", user->c_str(), path)) {
                Trace(Severity::Error, L"Cannot name the user's key {}: error {}", path, GetLastError());
                return E_FAIL;
            }
        }

        if (const HRESULT result = DeleteKeyPath(fullPath.c_str()); FAILED(result)) {
            Trace(Severity::Error, L"Cannot delete the key {}: {}", fullPath, Hex(result));
            return E_FAIL;
        }
        return S_OK;
    });
}

HRESULT vxSettingsHelper::OpenKey(SettingsScope scope, const wchar_t* path, RefPtr<ISettingsKey>& key)
{
    if (!m_manager)
        return E_FAIL;

    const HRESULT result = scope == SettingsScope::User ? m_manager->OpenUserKey(m_userName.c_str(), path, key.Put())
                                                        : m_manager->OpenKey(path, key.Put());
    if (result == kSettingNotFound || result == kSettingsKeyCreated)
        return S_FALSE;
    return SUCCEEDED(result) ? S_OK : E_FAIL;
}

HRESULT vxSettingsHelper::CreateKey(SettingsScope scope, const wchar_t* path, RefPtr<ISettingsKey>& key)
{
    if (!m_manager)
        return E_FAIL;

    const HRESULT result = scope == SettingsScope::User ? m_manager->CreateUserKey(m_userName.c_str(), path, key.Put())
                                                        : m_manager->CreateKey(path, key.Put());
    return SUCCEEDED(result) && SUCCEEDED(CommitKey(key.Get())) ? S_OK : E_FAIL;
}

HRESULT vxSettingsHelper::OpenEnumerator(const wchar_t* path, RefPtr<ISettingsEnumerator>& subkeys)
{
    if (!m_manager)
        return E_FAIL;

    if (const HRESULT result = m_manager->OpenEnumerator(path, subkeys.Put()); result != kOk || !subkeys) {
        Trace(Severity::Error, L"Cannot list the key {}: {}", path, Hex(result));
        return E_FAIL;
    }
    return S_OK;
}

HRESULT vxSettingsHelper::CommitKey(ISettingsKey* key)
{
    return m_manager ? m_manager->Commit(key, 0) : S_FALSE;
}

HRESULT vxSettingsHelper::DeleteKeyPath(const wchar_t* path)
{
    return m_manager ? m_manager->DeleteKey(path, 0) : S_FALSE;
}

HRESULT vxSettingsHelper::OpenWhenInitialized(SettingsScope scope, const wchar_t* path, RefPtr<ISettingsKey>& key)
{
    if (!m_initialized) {
        Trace(Severity::Error, L"The settings helper is not initialised");
        return E_FAIL;
    }
    return OpenKey(scope, path, key);
}

} // namespace hexpane
