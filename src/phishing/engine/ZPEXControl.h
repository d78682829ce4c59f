#pragma once

#include "base/diagnostics/Trace.h"
#include "frame/ObjectBase.h"
#include "phishing/engine/ConfigurationPair.h"
#include "phishing/engine/EngineInterfaces.h"
#include "phishing/engine/ZPEXBackgroundLoader.h"
#include "phishing/server/ZPEXVerdictCache.h"

#include <hexpane/Runtime.h>

#include <atomic>
#include <string>
#include <string_view>

namespace hexpane {

// What all tabs share: the configuration with its loader, the worker thread, and the settings for the lookup server.
class CZPEXControl final : public CObject<IZPEXControl> {
public:
    static HRESULT CreateInstance(IZPEXControl** control);

    HRESULT ReportURL(uint32_t kind, const wchar_t* url, const wchar_t* extraText, HANDLE cancel) override;
    HRESULT GetLastReportURL(BSTR* url) override;
    HRESULT GetPrivacyMode(PrivacyMode* mode) override;
    HRESULT SetPrivacyMode(PrivacyMode mode) override;
    HRESULT GetEventHandle(HANDLE* event) override;
    HRESULT Initialize(BrowserKind kind, uint64_t id, const wchar_t* installFolder, const wchar_t* dataFolder,
                       const wchar_t* fileName, bool testMode, IZPEXControlCallback* callback) override;
    HRESULT GetServerCode(uint32_t* code) override;
    HRESULT SetServerCode(uint32_t code) override;
    HRESULT CreatePage(IZPEXPage** page) override;
    HRESULT Shutdown() override;
    HRESULT SetPageScript(const wchar_t* script) override;

    // Null until a pair is published, which may be before it is loaded.
    ConfigurationPair GetConfigurationPair();
    RefPtr<ConfigurationHolder> GetConfiguration();
    RefPtr<IndicatorsDataHolder> GetIndicatorsData();
    void SetConfiguration(ConfigurationPair pair);

    // Whether that configuration failed half way and another has taken its place. What was read from it is then void.
    bool IsSuperseded(const ConfigurationHolder* configuration);

    // The first two ask whether a pair is published. None makes a kernel call when there is nothing to wait for.
    bool IsConfigDataSet() const { return m_dataSet; }
    bool WaitForConfigDataSet() const;
    bool WaitForConfigLoaded();

    // Yes until a configuration says otherwise: the frames of a page cannot be collected again later.
    bool WantsWholePages();

    // Without a cancel handle the item is given the stop event. After Shutdown, and without a thread, it is dropped.
    void QueueWorkItem(qzRefCounted& item, HANDLE cancel = nullptr);

    void SetLastReportURL(std::wstring url);

    // A URL as received, as a trace or a log may show it: without the passwords that a browser or one of the known web
    // proxies reads in it (UrlParser::ShownReceivedUrl). It never waits and never throws: until the proxy patterns in
    // force are loaded, it knows no proxy.
    std::wstring ShownUrl(std::wstring_view url);
    // The same for a trace of that severity; empty, at the cost of one test, when nobody listens.
    std::wstring TracedUrl(Severity severity, std::wstring_view url)
    {
        return IsTracing(severity) ? ShownUrl(url) : std::wstring();
    }

    HANDLE StopEvent() const { return m_stopEvent.Handle(); }
    bool IsTestMode() const { return m_testMode; }
    PrivacyMode Privacy() const { return m_privacyMode; }
    uint32_t ServerCode() const { return m_serverCode; }
    CZPEXVerdictCache& VerdictCache() { return m_verdictCache; }

private:
    HRESULT FinalConstruct() override;
    void FinalRelease() override { Shutdown(); }

    void StopWorkerWhenIdle();

    // Nothing is called under it but the worker's start and queue.
    qzCriticalSection m_lock;
    ConfigurationPair m_published;
    std::wstring m_lastReportUrl;
    std::wstring m_pageScript;

    std::atomic<PrivacyMode> m_privacyMode = PrivacyMode::FullUrl;
    std::atomic<uint32_t> m_serverCode = 0;
    bool m_testMode = false;

    // Each flag tells what its event does, without a kernel call.
    qzEvent m_stopEvent;
    std::atomic<bool> m_stopped = false;
    qzEvent m_dataSetEvent;
    std::atomic<bool> m_dataSet = false;

    qzEvent m_sharedEvent;
    CZPEXVerdictCache m_verdictCache;
    qzWorkerThread m_worker;
    CZPEXBackgroundLoader m_loader;
};

} // namespace hexpane
