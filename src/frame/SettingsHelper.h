#pragma once

#include "base/platform/CriticalSection.h"
#include "frame/ObjectBase.h"
#include "frame/SettingsKeys.h"

#include <hexpane/Settings.h>

#include <string>
#include <vector>

namespace hexpane {

enum class SettingsScope { Machine, User };

// Typed access to the shared settings store, as a member or a local object. Once initialised it serves any thread.
// Failures are E_FAIL, or E_OUTOFMEMORY after an exception; a value is written to its out-parameter only with S_OK.
class vxSettingsHelper final : public CObjectBase {
public:
    HRESULT Initialize();
    HRESULT Reserved4() { return E_NOTIMPL; }

    // S_FALSE when the key does not exist. A missing value is a failure.
    HRESULT GetDword(SettingsScope scope, const wchar_t* path, const wchar_t* name, uint32_t& value);
    HRESULT GetString(SettingsScope scope, const wchar_t* path, const wchar_t* name, std::wstring& text);

    // These create a missing key.
    HRESULT SetDword(SettingsScope scope, const wchar_t* path, const wchar_t* name, uint32_t value);
    HRESULT SetString(SettingsScope scope, const wchar_t* path, const wchar_t* name, const wchar_t* text);

    // Appends the names of the subkeys. They are always those of the machine-wide key, whatever the scope.
    HRESULT EnumNames(SettingsScope scope, const wchar_t* path, std::vector<std::wstring>& names);
    HRESULT DeleteKey(SettingsScope scope, const wchar_t* path);

    HRESULT OpenKey(SettingsScope scope, const wchar_t* path, RefPtr<ISettingsKey>& key); // S_FALSE when missing
    HRESULT CreateKey(SettingsScope scope, const wchar_t* path, RefPtr<ISettingsKey>& key);
    HRESULT OpenEnumerator(const wchar_t* path, RefPtr<ISettingsEnumerator>& subkeys);

    // These give the store's own answer, or S_FALSE without a store.
    HRESULT CommitKey(ISettingsKey* key);
    HRESULT DeleteKeyPath(const wchar_t* path);

private:
    HRESULT OpenWhenInitialized(SettingsScope scope, const wchar_t* path, RefPtr<ISettingsKey>& key);
    template <class Write>
    HRESULT WriteValue(SettingsScope scope, const wchar_t* path, Write write);

    CriticalSection m_lock; // serialises Initialize
    std::atomic<bool> m_initialized{false};
    RefPtr<ISettingsManager> m_manager;
    std::wstring m_userName;
};

} // namespace hexpane
