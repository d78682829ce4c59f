#pragma once

#include "base/diagnostics/Trace.h"
#include "base/platform/CriticalSection.h"
#include "frame/SubscriberBase.h"
#include "phishing/engine/EngineInterfaces.h"
#include "phishing/engine/ForcedLookups.h"
#include "phishing/engine/FrameTable.h"
#include "phishing/engine/ZPEXEngineHost.h"

#include <hexpane/Browser.h>
#include <hexpane/BrowserEvents.h>

#include <atomic>
#include <optional>
#include <string>

namespace hexpane {

// The id of the detail that goes with each of the engine's site statuses.
enum class EngineStatusCode : uint32_t {
    Trusted = 0,
    NotPhishing = 1,
    PageBegun = 2,
    SuspectedPhishing = 3,
    XssAttack = 6,
    KnownPhishing = 9,
};

// The engine's object for one tab. It turns browser events into requests, and their answers into site statuses.
// Within a page the level never falls, and an answer to a page that the tab has left is dropped.
class CZPEXInstance final : public CSubscriberBase<ISubscriber, IZPEXScanSink> {
public:
    HRESULT Initialize(InstanceId instance) override;
    HRESULT Uninitialize() override;

    HRESULT SetEngineHost(CZPEXEngineHost* engineHost);
    void SetForcedLookups(ForcedLookups lookups) { m_forcedLookups = lookups; }

    void OnScanError(RequestId id, ScanError code, const wchar_t* text) override;
    void OnURLResult(RequestId id, IZPEXScanResult* result) override;
    void OnPageResult(RequestId id, IZPEXScanResult* result) override;

private:
    void* FindInterface(const GUID& iid) override;
    HRESULT SubscriberInitialize(InstanceId instance);

    // Events, on the browser's thread
    HRESULT OnBeginNavigation(IObjectBase* event);
    HRESULT OnEndPage(IObjectBase* event);
    HRESULT OnFrameNavigateComplete(IObjectBase* event);
    HRESULT OnNavigateComplete(IObjectBase* event);
    HRESULT OnDocumentComplete(IObjectBase* event);
    HRESULT OnAnalysisDone(IObjectBase* event);
    HRESULT OnScriptMessage(IObjectBase* event);

    bool IsHeldPageUnsafe(IZPEXPage& page, IFrameNavigateCompleteEvent& event);
    RefPtr<IHostDocument> GetHeldPage() const;
    void AnnounceTopDocument(FrameKey frame);
    void ClassifyFrameURL(IZPEXPage& page, const wchar_t* url, FrameKey frame);
    void ClassifyDocument(IZPEXPage& page, IDocumentCompleteEvent& event, const wchar_t* url, FrameKey frame);
    FrameCookie BeginContentCheck(FrameKey frame);
    bool AskServer(IZPEXPage& page, FrameCookie cookie, const wchar_t* url);
    bool AskForCollectedPage(IDocumentCompleteEvent& event, const wchar_t* url);
    bool IsWebURL(const wchar_t* url) const;

    // Answers, on any thread
    void TakeAnswer(std::optional<FrameCookie> cookie, FrameCheck check, IZPEXScanResult* result);
    void FinishFrame(FrameKey frame, FrameCheck check);
    void MarkFrameDone(FrameCookie cookie, FrameCheck check);
    void CheckPageCompletion();
    void ApplyScanVerdict(Verdict verdict);
    HRESULT UpdateSiteStatus(StatusLevel level, EngineStatusCode code, bool pageComplete);

    // Each takes the lock, and gives what stays good without it.
    RefPtr<IZPEXPage> PageObject() const;
    RefPtr<IZPEXPage> ActivePageObject() const;
    RefPtr<ISiteStatusService> StatusService() const;
    RefPtr<IBrowserHelperService> BrowserHelper();
    PageId CurrentPage() const;

    // A URL as a trace of that severity may show it (CZPEXEngineHost::ShownUrl); empty when nobody listens.
    std::wstring TracedUrl(Severity severity, const wchar_t* url) const;

    // Nothing when the host does not say.
    std::optional<bool> IsServerLookupRequested() const;
    std::optional<StatusLevel> GetCurrentStatusLevel() const;

    InstanceId m_instance = kNoInstance;
    std::atomic<ForcedLookups> m_forcedLookups;
    std::atomic<bool> m_serverLookupMade = true; // since the top-level document was announced

    // Guards all below. A status is sent under it, so that nothing comes between the checks and the sending.
    mutable CriticalSection m_lock;
    RefPtr<CZPEXEngineHost> m_engineHost;
    RefPtr<IZPEXPage> m_page;
    RefPtr<ISiteStatusService> m_statusService; // without it the instance is inactive
    RefPtr<IBrowserHelperService> m_browserHelper;

    FrameTable m_frames;
    StatusLevel m_currentLevel = StatusLevel::Neutral;
    std::optional<FrameCookie> m_topCookie;
    std::optional<std::wstring> m_topUrl;
    bool m_pagePending = false; // the top-level document has loaded, and answers are outstanding
    bool m_pageComplete = false;
};

} // namespace hexpane
