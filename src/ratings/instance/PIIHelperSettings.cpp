// The switch of the form-data protection, and how it follows the settings store.

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "frame/ModuleLoader.h"
#include "ratings/instance/PIIHelper.h"

#include <tuple>

namespace hexpane {
namespace {

bool ReadSwitch(ISettingsManager* manager)
{
    RefPtr<ISettingsKey> key;
    if (!manager || FAILED(manager->OpenKey(kFormProtectionKey, key.Put())) || !key) {
        Trace(Severity::Error, L"Cannot open {}", kFormProtectionKey);
        return false;
    }
    uint32_t enabled = 0;
    if (const HRESULT result = key->GetDword(kEnabledValue, &enabled); FAILED(result)) {
        Trace(Severity::Error, L"Cannot read {} of {}: {}", kEnabledValue, kFormProtectionKey, Hex(result));
        return false;
    }
    return enabled == 1;
}

} // namespace

HRESULT PIIHelper::StartWatching()
{
    if (!m_settings)
        m_settings = CSettingsWriter::GetInstance(GetModuleLoader());
    if (!m_settings) {
        Trace(Severity::Error, L"The form-data protection has no settings");
        return E_FAIL;
    }
    OnSettingsChanged(nullptr);

    if (const qzScopedLock lock(m_lock); m_notificationCookie)
        return S_OK;

    // Uninit does not wait for ever, so the thread has a reference of its own.
    RefPtr<PIIHelper> forThread = this;
    if (!Create()) {
        Trace(Severity::Error, L"Cannot start the thread that watches the settings");
        return E_FAIL;
    }
    std::ignore = forThread.Detach();
    return S_OK;
}

uint32_t PIIHelper::Run()
{
    const auto self = RefPtr<PIIHelper>::Adopt(this);
    Guarded([&] { WatchSettings(); });
    return 0;
}

void PIIHelper::WatchSettings()
{
    ISettingsManager* manager = m_settings->Manager();
    if (!manager) {
        Trace(Severity::Error, L"There is no settings manager to watch");
        return;
    }
    if (IsStopRequested())
        return;

    uint32_t cookie = 0;
    if (const HRESULT result = manager->RegisterChangeNotification(kFormProtectionKey, 0, 0, this, 0, &cookie);
        FAILED(result)) {
        Trace(Severity::Error, L"Cannot watch {}: {}", kFormProtectionKey, Hex(result));
        return;
    }

    if (const qzScopedLock lock(m_lock); !IsStopRequested()) {
        m_notificationCookie = cookie;
        // Nobody has told us of a change since Init read the switch.
        OnSettingsChanged(nullptr);
        return;
    }
    // Uninit may have given up waiting, and then has found nothing to take back.
    UnregisterNotification(cookie);
}

void PIIHelper::StopWatching()
{
    RequestStop();
    if (!WaitForExit(kWatchThreadPatienceMs))
        Trace(Severity::Warning, L"The thread that watches the settings is still running");

    std::optional<uint32_t> cookie;
    {
        const qzScopedLock lock(m_lock);
        cookie.swap(m_notificationCookie);
    }
    if (cookie)
        UnregisterNotification(*cookie);
}

// Not under the lock: the store waits for a notification that is under way.
void PIIHelper::UnregisterNotification(uint32_t cookie)
{
    if (const HRESULT result = m_settings->Manager()->UnregisterChangeNotification(cookie); FAILED(result))
        Trace(Severity::Error, L"Cannot stop watching {}: {}", kFormProtectionKey, Hex(result));
}

HRESULT PIIHelper::OnSettingsChanged(const wchar_t*)
{
    const qzScopedLock lock(m_lock);
    if (m_settings)
        Guarded([&] { m_disabled = !ReadSwitch(m_settings->Manager()); });
    Trace(m_settings ? Severity::Information : Severity::Warning, L"Form-data protection disabled: {}",
          m_disabled ? L"true" : L"false");
    return S_OK;
}

bool PIIHelper::IsDisabled()
{
    const qzScopedLock lock(m_lock);
    if (m_disabled)
        Trace(Severity::Information, L"The form-data protection is switched off");
    return m_disabled;
}

} // namespace hexpane
