#pragma once

#include "base/platform/CriticalSection.h"
#include "frame/ObjectBase.h"
#include "frame/SettingsWriter.h"
#include "phishing/engine/EngineInterfaces.h"
#include "phishing/engine/ZPEXControl.h"

#include <hexpane/EngineHost.h>
#include <hexpane/Runtime.h>

#include <string>
#include <string_view>

namespace hexpane {

// The code of a record in the log of sites.
enum class SiteEvent : uint32_t {
    Plain = 0, // the server was asked about the site, or sent a report of a type without a code of its own
    KnownPhishing = 1,
    ReportOfType2 = 2,
    ReportOfType1 = 3,
    ReportOfType5 = 4,
};

// Starts and stops the engine for the plug-in, and is the engine's face to the product's other modules.
class CZPEXEngineHost final : public CObject<IZPEXEngineHost, IZPEXControlCallback> {
public:
    // After a success the host holds this object as a service, until Shutdown.
    HRESULT Initialize();
    HRESULT Shutdown();

    HRESULT GetControl(IZPEXControl** control);

    // Logs a URL given as it may be shown: as the server was asked about it, or as ShownUrl gives it. A log that cannot
    // be written is no failure.
    static HRESULT LogSiteEvent(std::wstring_view url, SiteEvent code);

    // A URL as a trace or the log may show it (CZPEXControl::ShownUrl): while the engine is not running, by no proxy
    // patterns.
    std::wstring ShownUrl(std::wstring_view url);

    HRESULT SubmitReport(const wchar_t* url, ReportType type, const wchar_t* extraText, uint8_t retry) override;
    HRESULT SetPrivacy(uint32_t value) override;
    HRESULT GetPrivacy(uint32_t* value) override;
    HRESULT Reserved6() override { return E_NOINTERFACE; }
    HRESULT Reserved7() override { return E_NOINTERFACE; }

    HRESULT OnError(uint64_t, ScanError, const wchar_t*) override { return S_OK; }
    HRESULT Reserved4() override { return S_OK; }
    HRESULT Reserved5() override { return S_OK; }

private:
    void FinalRelease() override { StopControl(); }

    HRESULT StartControl();
    void StopControl();
    void ApplySettings(IZPEXControl& control);
    uint32_t ReadSetting(const wchar_t* name, uint32_t defaultValue);

    // Null, and traced, while the engine is not running.
    RefPtr<CZPEXControl> Control();

    void CountPrivateReports(IZPEXControl& control, int change);
    HRESULT ApplyPrivacy(IZPEXControl& control) const;

    // Held by Initialize and Shutdown, which waits for the engine's threads. Nothing on those threads takes it.
    CriticalSection m_lifeLock;
    RefPtr<CSettingsWriter> m_settings;
    qzEvent m_shutdownEvent;

    // Held briefly, after the other if both are.
    CriticalSection m_stateLock;
    RefPtr<CZPEXControl> m_control;
    PrivacyMode m_userPrivacy = PrivacyMode::FullUrl;
    int m_privateReports = 0; // while any is under way, the control is in the private mode whatever the user chose
};

} // namespace hexpane
