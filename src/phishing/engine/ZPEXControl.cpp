#include "phishing/engine/ZPEXControl.h"

#include "base/diagnostics/ExecutionTimeTrace.h"
#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Bstr.h"
#include "base/text/NullableText.h"
#include "base/text/Url.h"
#include "base/url/UrlPasswords.h"
#include "frame/ModuleLoader.h"
#include "frame/OutParameter.h"
#include "frame/SettingsWriter.h"
#include "phishing/engine/ZPEXPage.h"
#include "phishing/engine/ZPEXScanResults.h"
#include "phishing/url/UrlParser.h"

#include <optional>

namespace hexpane {
namespace {

constexpr DWORD kDataSetWaitMilliseconds = 200;
constexpr DWORD kFirstPairWaitMilliseconds = 2000;
constexpr uint32_t kDefaultReportTimeoutMilliseconds = 10'000;

// Of a wait for the stop event and the data-set event.
constexpr DWORD kDataSetSignalled = 1;

// Nothing when there is no settings store.
std::optional<uint32_t> ReadReportTimeout()
{
    const RefPtr<CSettingsWriter> settings = CSettingsWriter::GetInstance(GetModuleLoader());
    if (!settings || !settings->Manager()) {
        Trace(Severity::Error, L"There is no settings store to give the time-out of a report");
        return std::nullopt;
    }

    RefPtr<ISettingsKey> key;
    uint32_t timeout = 0;
    if (SUCCEEDED(settings->Manager()->OpenKey(kWebProtectionKey, key.Put())) && key &&
        SUCCEEDED(key->GetDword(L"ReportURLTimeoutMsec", &timeout)))
        return timeout;
    Trace(Severity::Warning, L"Cannot read ReportURLTimeoutMsec; using {}", kDefaultReportTimeoutMilliseconds);
    return kDefaultReportTimeoutMilliseconds;
}

bool WaitForReport(const ReportEvents& events)
{
    constexpr DWORD kDone = 0;
    constexpr DWORD kCancelled = 1;

    const std::optional<uint32_t> timeout = ReadReportTimeout();
    if (!timeout)
        return false;

    const DWORD outcome = qzMessageWait({events.done.Handle(), events.cancel.Handle()}, *timeout);
    if (outcome == kDone)
        Trace(Severity::Information, L"The report is done");
    else if (outcome == kCancelled)
        Trace(Severity::Warning, L"The report was cancelled");
    else if (outcome == WAIT_TIMEOUT)
        Trace(Severity::Error, L"The report was not accepted within {} ms", *timeout);
    else
        Trace(Severity::Error, L"The wait for the report failed with {}", Hex(outcome));
    return outcome == kDone;
}

} // namespace

HRESULT CZPEXControl::CreateInstance(IZPEXControl** control)
{
    *control = nullptr;
    return Guarded(E_OUTOFMEMORY, [&] {
        RefPtr<CZPEXControl> made = MakeObject<CZPEXControl>();
        if (FAILED(made->FinalConstruct()))
            return E_FAIL;
        *control = made.Detach();
        return S_OK;
    });
}

HRESULT CZPEXControl::FinalConstruct()
{
    for (qzEvent* event : {&m_stopEvent, &m_dataSetEvent, &m_sharedEvent}) {
        if (!event->Create(qzEvent::ResetMode::Manual)) {
            Trace(Severity::Error, L"Cannot create the engine's events: {}", GetLastError());
            return kEventNotCreated;
        }
    }
    return kOk;
}

HRESULT CZPEXControl::Initialize(BrowserKind, uint64_t id, const wchar_t* installFolder, const wchar_t* dataFolder,
                                 const wchar_t* fileName, bool testMode, IZPEXControlCallback* callback)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        m_testMode = testMode;
        const HRESULT result = m_loader.Init(this, id, NullableText(installFolder), NullableText(dataFolder),
                                             NullableText(fileName), callback);
        if (testMode && SUCCEEDED(result) && !WaitForConfigLoaded()) {
            Trace(Severity::Error, L"The configuration did not load in time");
            return E_FAIL;
        }
        return result;
    });
}

HRESULT CZPEXControl::Shutdown()
{
    {
        // From here on nothing starts the worker again.
        const qzScopedLock lock(m_lock);
        m_stopped = true;
        m_stopEvent.Set();
    }

    if (!m_worker.Stop())
        Trace(Severity::Error, L"Cannot stop the worker thread: {}", GetLastError());
    // Queued requests hold this object.
    m_worker.DiscardQueue();

    if (!m_loader.WaitForExit())
        Trace(Severity::Error, L"Cannot wait for the configuration loader: {}", GetLastError());
    return S_OK;
}

HRESULT CZPEXControl::CreatePage(IZPEXPage** page)
{
    return CZPEXPage::CreateInstance(page, this);
}

HRESULT CZPEXControl::GetPrivacyMode(PrivacyMode* mode)
{
    return CopyOut(Privacy(), mode);
}

HRESULT CZPEXControl::SetPrivacyMode(PrivacyMode mode)
{
    m_privacyMode = mode;
    return S_OK;
}

HRESULT CZPEXControl::GetServerCode(uint32_t* code)
{
    return CopyOut(ServerCode(), code);
}

HRESULT CZPEXControl::SetServerCode(uint32_t code)
{
    m_serverCode = code;
    return S_OK;
}

HRESULT CZPEXControl::GetEventHandle(HANDLE* event)
{
    return CopyOut(m_sharedEvent.Handle(), event);
}

HRESULT CZPEXControl::SetPageScript(const wchar_t* script)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        const qzScopedLock lock(m_lock);
        m_pageScript = NullableText(script);
        return S_OK;
    });
}

ConfigurationPair CZPEXControl::GetConfigurationPair()
{
    const qzScopedLock lock(m_lock);
    return m_published;
}

RefPtr<ConfigurationHolder> CZPEXControl::GetConfiguration()
{
    const qzScopedLock lock(m_lock);
    return m_published.configuration;
}

RefPtr<IndicatorsDataHolder> CZPEXControl::GetIndicatorsData()
{
    const qzScopedLock lock(m_lock);
    return m_published.indicators;
}

void CZPEXControl::SetConfiguration(ConfigurationPair pair)
{
    {
        // The old pair, which may be large, is freed outside the lock.
        const qzScopedLock lock(m_lock);
        std::swap(m_published, pair);
    }
    m_dataSet = true;
    m_dataSetEvent.Set();
}

bool CZPEXControl::IsSuperseded(const ConfigurationHolder* configuration)
{
    // In this order: one that is replaced before it is loaded never will be, but a loaded one may be replaced any time.
    return configuration && !configuration->IsFullyLoaded() && GetConfiguration().Get() != configuration &&
           !configuration->IsFullyLoaded();
}

bool CZPEXControl::WaitForConfigDataSet() const
{
    if (m_stopped || m_dataSet)
        return !m_stopped;
    const HANDLE events[] = {m_stopEvent.Handle(), m_dataSetEvent.Handle()};
    return WaitForMultipleObjects(ARRAYSIZE(events), events, FALSE, kDataSetWaitMilliseconds) == kDataSetSignalled;
}

bool CZPEXControl::WaitForConfigLoaded()
{
    const CExecutionTimeTrace timer(L"CZPEXControl::WaitForConfigLoaded");
    if (m_stopped)
        return false;
    if (!m_dataSet &&
        qzMessageWait({m_stopEvent.Handle(), m_dataSetEvent.Handle()}, kFirstPairWaitMilliseconds) != kDataSetSignalled)
        return false;

    for (;;) {
        const RefPtr<ConfigurationHolder> configuration = GetConfiguration();
        if (!configuration) {
            Trace(Severity::Error, L"No configuration is published");
            return false;
        }
        if (configuration->WaitOnConfigFullyLoaded())
            return true;
        if (!IsSuperseded(configuration.Get()))
            return false;
    }
}

bool CZPEXControl::WantsWholePages()
{
    const RefPtr<ConfigurationHolder> configuration = GetConfiguration();
    return !configuration || !configuration->IsFullyLoaded() || configuration->m_resources.m_wholePageAnalysis;
}

void CZPEXControl::QueueWorkItem(qzRefCounted& item, HANDLE cancel)
{
    const qzScopedLock lock(m_lock);
    if (!m_stopped && (m_worker.IsRunning() || m_worker.Start()))
        m_worker.Queue(&item, cancel ? cancel : m_stopEvent.Handle());
}

void CZPEXControl::StopWorkerWhenIdle()
{
    // Under the lock, the thread cannot end between another caller's look at it and that caller's item.
    const qzScopedLock lock(m_lock);
    m_worker.StopWhenIdle();
}

HRESULT CZPEXControl::ReportURL(uint32_t kind, const wchar_t* url, const wchar_t* extraText, HANDLE cancel)
{
    if (!url || IsStopSignalled(cancel)) {
        Trace(Severity::Error, L"The report of {} lacks its URL or was cancelled",
              TracedUrl(Severity::Error, NullableText(url)));
        return E_FAIL;
    }

    // The request may outlive this call, so the events are its own.
    const auto report = Guarded(nullptr, [&] { return MakeObject<CZPEXScanResults>(*this); });
    if (!report)
        return E_OUTOFMEMORY;
    ReportEvents& events = report->Events();
    if (!events.done.Create(qzEvent::ResetMode::Automatic) || !events.cancel.Create(qzEvent::ResetMode::Manual)) {
        Trace(Severity::Error, L"Cannot create the events of a report: {}", GetLastError());
        return E_UNEXPECTED;
    }
    if (!report->SetReportURLs(kind, url, NullableText(extraText)))
        return E_FAIL;

    QueueWorkItem(*report, events.cancel.Handle());
    const bool accepted = Guarded(false, [&] { return WaitForReport(events); });
    // A report that is still queued must not go out once its sender has been told that it failed.
    events.cancel.Set();
    StopWorkerWhenIdle();
    return accepted ? S_OK : E_FAIL;
}

HRESULT CZPEXControl::GetLastReportURL(BSTR* url)
{
    const qzScopedLock lock(m_lock);
    return CopyToBstr(m_lastReportUrl, url);
}

// Without the memory for it, nothing of the URL is shown.
std::wstring CZPEXControl::ShownUrl(std::wstring_view url)
{
    return Guarded(std::wstring(), [&] {
        const RefPtr<ConfigurationHolder> configuration = IsConfigDataSet() ? GetConfiguration() : nullptr;
        if (configuration && configuration->AreProxyPatternsLoaded())
            return UrlParser::ShownReceivedUrl(url, configuration->m_proxyPatterns);
        return UrlWithoutPassword(url);
    });
}

void CZPEXControl::SetLastReportURL(std::wstring url)
{
    const qzScopedLock lock(m_lock);
    m_lastReportUrl = std::move(url);
}

} // namespace hexpane
