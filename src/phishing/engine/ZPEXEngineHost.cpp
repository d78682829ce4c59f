#include "phishing/engine/ZPEXEngineHost.h"

#include "base/diagnostics/ErrorEvent.h"
#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/CodePage.h"
#include "base/text/NullableText.h"
#include "base/text/Url.h"
#include "base/url/UrlPasswords.h"
#include "frame/EventLogWriter.h"
#include "frame/HostAccess.h"
#include "frame/ModuleLoader.h"
#include "frame/OutParameter.h"
#include "frame/ProductInfo.h"
#include "frame/VariantArrays.h"
#include "phishing/engine/ZPEXControl.h"

#include <mutex>

namespace hexpane {
namespace {

constexpr wchar_t kConfigurationFileName[] = L"rzpw.dat";
constexpr wchar_t kPageScriptResource[] = L"ZPEX_CHROME.JS";

// The value of the setting, and of SetPrivacy, with which whole URLs are sent.
constexpr uint32_t kSendFullUrls = 1;

constexpr int kAttemptsWithRetry = 3;
constexpr DWORD kRetryPauseMilliseconds = 500;

struct ReportRule {
    ReportType type;
    uint32_t kind;
    bool isPrivate; // the engine sends only normalised URLs meanwhile
    SiteEvent logCode;
};

constexpr ReportRule kReportRules[] = {
    {.type = 1, .kind = 1, .isPrivate = true, .logCode = SiteEvent::ReportOfType1},
    {.type = 2, .kind = 2, .isPrivate = true, .logCode = SiteEvent::ReportOfType2},
    {.type = 3, .kind = 3, .isPrivate = false, .logCode = SiteEvent::Plain},
    {.type = 4, .kind = 4, .isPrivate = false, .logCode = SiteEvent::Plain},
    {.type = 5, .kind = 5, .isPrivate = false, .logCode = SiteEvent::ReportOfType5},
};

ReportRule RuleFor(ReportType type)
{
    for (const ReportRule& rule : kReportRules) {
        if (rule.type == type)
            return rule;
    }
    return {.type = type, .kind = 2, .isPrivate = true, .logCode = SiteEvent::Plain};
}

std::wstring WithProduct(NullableText extraText)
{
    ProductInfo& product = ProductInfo::Instance();
    return std::wstring(extraText) + L"&product=" + product.GetProductName().value_or(L"") + L"&version=" +
           product.GetVersion();
}

void HandOverPageScript(IZPEXControl& control)
{
    const auto bytes = FindResourceBytes(ThisModule(), kPageScriptResource, RT_HTML);
    if (!bytes) {
        Trace(Severity::Error, L"Cannot load the resource {}", kPageScriptResource);
        return;
    }
    const std::wstring script = ToWide(*bytes, CodePage::ThreadAnsi);
    if (script.size() != bytes->size())
        Trace(Severity::Information, L"The page script has {} bytes and {} characters", bytes->size(), script.size());
    control.SetPageScript(script.c_str());
}

} // namespace

HRESULT CZPEXEngineHost::Initialize()
{
    const std::scoped_lock lock(m_lifeLock);
    HRESULT result = Guarded(OnException{E_OUTOFMEMORY, E_UNEXPECTED}, [&] { return StartControl(); });
    if (FAILED(result)) {
        Trace(Severity::Error, L"Cannot start the engine: {}", Hex(result));
        ReportErrorEvent(result);
        return result;
    }

    IPluginHost* host = ProcessHost();
    result = host ? host->RegisterService(IZPEXEngineHost::kIid, static_cast<IZPEXEngineHost*>(this)) : E_FAIL;
    if (FAILED(result)) {
        Trace(Severity::Error, L"Cannot register the engine host service: {}", Hex(result));
        return result;
    }

    ApplySettings(*Control());
    return S_OK;
}

HRESULT CZPEXEngineHost::StartControl()
{
    m_settings = CSettingsWriter::GetInstance(GetModuleLoader());
    if (!m_settings) {
        Trace(Severity::Error, L"There is no settings writer");
        return E_FAIL;
    }

    RefPtr<IZPEXControl> made;
    if (const HRESULT result = CZPEXControl::CreateInstance(made.Put()); FAILED(result))
        return result;
    // What it makes is one.
    RefPtr<CZPEXControl> control = RefPtr<CZPEXControl>::Adopt(static_cast<CZPEXControl*>(made.Detach()));
    if (!m_shutdownEvent.Create(qzEvent::ResetMode::Manual))
        return kEventNotCreated;

    std::wstring dataFolder;
    std::wstring installFolder;
    if (!qzExpandPathVariable(L"%VLXDataDir%", dataFolder) || !qzExpandPathVariable(L"%INSTALLDIR%", installFolder)) {
        Trace(Severity::Error, L"Cannot find the product's folders");
        return E_UNEXPECTED;
    }

    const BrowserKind kind = GetHostBrowserKind();
    const HRESULT result =
        control->Initialize(kind, 0, installFolder.c_str(), dataFolder.c_str(), kConfigurationFileName, false, this);
    if (kind == BrowserKind::Chrome)
        HandOverPageScript(*control);

    const std::scoped_lock lock(m_stateLock);
    std::swap(m_control, control);
    return result;
}

void CZPEXEngineHost::ApplySettings(IZPEXControl& control)
{
    SetPrivacy(ReadSetting(L"Privacy", kSendFullUrls));
    if (const uint32_t code = ReadSetting(L"ForcePhishingLookup_ServerCode", 0))
        control.SetServerCode(code);
}

uint32_t CZPEXEngineHost::ReadSetting(const wchar_t* name, uint32_t defaultValue)
{
    uint32_t value = defaultValue;
    if (const HRESULT result = m_settings->ReadOrInitDword(kWebProtectionKey, name, value); FAILED(result))
        Trace(Severity::Error, L"Cannot read the setting {}: {}", name, Hex(result));
    return value;
}

HRESULT CZPEXEngineHost::Shutdown()
{
    const std::scoped_lock lock(m_lifeLock);
    StopControl();

    IPluginHost* host = ProcessHost();
    const HRESULT result =
        host ? host->UnregisterService(IZPEXEngineHost::kIid, static_cast<IZPEXEngineHost*>(this)) : E_FAIL;
    if (FAILED(result))
        Trace(Severity::Error, L"Cannot unregister the engine host service: {}", Hex(result));

    m_settings.Reset();
    return result;
}

// Others may hold the control for longer, but after this it no longer calls back.
void CZPEXEngineHost::StopControl()
{
    if (m_shutdownEvent.IsValid())
        m_shutdownEvent.Set();

    RefPtr<CZPEXControl> control;
    {
        const std::scoped_lock lock(m_stateLock);
        std::swap(m_control, control);
    }
    if (control)
        control->Shutdown();
}

RefPtr<CZPEXControl> CZPEXEngineHost::Control()
{
    const std::scoped_lock lock(m_stateLock);
    if (!m_control)
        Trace(Severity::Error, L"The engine is not running");
    return m_control;
}

std::wstring CZPEXEngineHost::ShownUrl(std::wstring_view url)
{
    RefPtr<CZPEXControl> control;
    {
        // The control's own lock is in the same row.
        const std::scoped_lock lock(m_stateLock);
        control = m_control;
    }
    return control ? control->ShownUrl(url) : Guarded(std::wstring(), [&] { return UrlWithoutPassword(url); });
}

HRESULT CZPEXEngineHost::GetControl(IZPEXControl** control)
{
    const RefPtr<IZPEXControl> held = Control();
    return held ? CopyOut(held, control) : E_FAIL;
}

HRESULT CZPEXEngineHost::SetPrivacy(uint32_t value)
{
    const RefPtr<IZPEXControl> control = Control();
    if (!control)
        return E_FAIL;

    const std::scoped_lock lock(m_stateLock);
    m_userPrivacy = value == kSendFullUrls ? PrivacyMode::FullUrl : PrivacyMode::NormalizedUrl;
    return ApplyPrivacy(*control);
}

HRESULT CZPEXEngineHost::GetPrivacy(uint32_t* value)
{
    if (!Control())
        return E_FAIL;

    const std::scoped_lock lock(m_stateLock);
    return CopyOut(m_userPrivacy == PrivacyMode::FullUrl ? 0 : 1, value);
}

void CZPEXEngineHost::CountPrivateReports(IZPEXControl& control, int change)
{
    const std::scoped_lock lock(m_stateLock);
    m_privateReports += change;
    ApplyPrivacy(control);
}

// Needs the state lock held.
HRESULT CZPEXEngineHost::ApplyPrivacy(IZPEXControl& control) const
{
    return control.SetPrivacyMode(m_privateReports > 0 ? PrivacyMode::NormalizedUrl : m_userPrivacy);
}

HRESULT CZPEXEngineHost::SubmitReport(const wchar_t* url, ReportType type, const wchar_t* extraText, uint8_t retry)
{
    if (!url) {
        Trace(Severity::Error, L"The report has no URL");
        return E_INVALIDARG;
    }
    // This reference outlasts a Shutdown on another thread.
    const RefPtr<CZPEXControl> control = Control();
    if (!control)
        return E_FAIL;

    return Guarded(OnException{E_OUTOFMEMORY, E_UNEXPECTED}, [&] {
        const ReportRule rule = RuleFor(type);
        const std::wstring sentText = WithProduct(extraText);

        HRESULT result = E_FAIL;
        for (int attempts = retry ? kAttemptsWithRetry : 1; attempts > 0; --attempts) {
            CountPrivateReports(*control, rule.isPrivate ? +1 : 0);
            result = control->ReportURL(rule.kind, url, sentText.c_str(), m_shutdownEvent.Handle());
            CountPrivateReports(*control, rule.isPrivate ? -1 : 0);

            // The report had the configuration, whose proxy patterns now show the URL.
            if (SUCCEEDED(result)) {
                const std::wstring shown = control->ShownUrl(url);
                Trace(Severity::Information, L"Reported {}", shown);
                LogSiteEvent(shown, rule.logCode);
                break;
            }
            Trace(Severity::Error, L"Cannot report {}: {}", control->TracedUrl(Severity::Error, url), Hex(result));
            WaitForSingleObject(m_shutdownEvent.Handle(), kRetryPauseMilliseconds);
        }
        return result;
    });
}

HRESULT CZPEXEngineHost::LogSiteEvent(std::wstring_view url, SiteEvent code)
{
    // A record is [unset, [URL, code]].
    constexpr uint32_t kSiteItem = 1;
    constexpr uint32_t kUrlItem = 0;
    constexpr uint32_t kCodeItem = 1;

    return Guarded(E_OUTOFMEMORY, [&] {
        CEventLogWriter log;
        if (const HRESULT result = log.Open(kSiteEventLog); FAILED(result)) {
            Trace(Severity::Error, L"Cannot open the log of sites: {}", Hex(result));
            return S_OK;
        }

        const RefPtr<IVariantArray> record = MakeVariantArray();
        const RefPtr<IVariantArray> site = MakeVariantArray();
        if (!record || !site) {
            Trace(Severity::Error, L"Cannot make a record for the log of sites");
            return E_OUTOFMEMORY;
        }
        if (!record->SetItem(kSiteItem, site.Get()) || !site->SetText(kUrlItem, std::wstring(url).c_str())) {
            Trace(Severity::Error, L"Cannot put the URL into the record: {}", GetLastError());
            return S_OK;
        }
        if (!site->SetUInt32(kCodeItem, static_cast<uint32_t>(code)))
            Trace(Severity::Error, L"Cannot put the code into the record: {}", GetLastError());

        const HRESULT result = log.Write(record.Get());
        if (FAILED(result))
            Trace(Severity::Error, L"Cannot write to the log of sites: {}", Hex(result));
        return FAILED(result) ? S_OK : result;
    });
}

} // namespace hexpane
