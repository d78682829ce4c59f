#pragma once

#include "base/diagnostics/MemoryShortage.h"
#include "base/platform/Cancellation.h"
#include "frame/ObjectBase.h"
#include "phishing/engine/ConfigurationPair.h"
#include "phishing/engine/EngineInterfaces.h"
#include "phishing/page/PageAnalysisData.h"
#include "phishing/page/PageDomData.h"
#include "phishing/scoring/EngineResults.h"

#include <hexpane/Runtime.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

class CZPEXControl;
class CZPEXPage;

enum class RequestKind : uint32_t {
    Url = 0, // never run: the page answers it at once
    Page = 1,
    EndOfPage = 2,
    ServerLookup = 3,
    Report = 4,
};

// What a frame's or a page's request is told when no configuration could be had to judge it by.
inline constexpr wchar_t kPageConfigurationTimeout[] =
    L"Timeout waiting for configuration file to load in ClassifyPageIE";

// What a report shares with the caller that waits for it.
struct ReportEvents {
    qzEvent done; // set only when the server has accepted the report
    qzEvent cancel;
};

// One request and its result. It belongs to one thread at a time: to its maker, who fills it, and then to the thread
// that runs it. Every answer reaches the sink from inside the run.
class CZPEXScanResults final : public IZPEXScanResult, public qzRefCounted, private ModuleObjectCount {
public:
    // A report.
    explicit CZPEXScanResults(CZPEXControl& control);

    // Any other request. BindControl must follow.
    CZPEXScanResults(CZPEXPage* page, IZPEXScanSink* sink, RequestId id, PageId pageId, RequestKind kind,
                     const Clock& clock = Clock::System());

    void Destroy() override { delete this; }
    void Run(HANDLE cancel) override;

    HRESULT GetURL(BSTR* url) override;
    HRESULT GetVerdict(Verdict* verdict) override;
    HRESULT GetErrorCode(uint32_t* code) override;
    HRESULT GetReason(BSTR* reason) override;
    HRESULT GetScore(float* score) override;
    HRESULT GetRequestId(uint32_t* id) override;
    bool WasServerQueried() override { return m_serverQueried; }
    HRESULT GetServerQueryURL(BSTR* url) override;
    bool SaveResults(const char* path) override;
    bool LoadResults(const char* path) override;
    uint32_t GetResultCode() override { return m_pageResult.m_resultCode; }
    bool IsWholePageResult() override { return m_kind == RequestKind::EndOfPage; }
    bool GetEngineResults(EngineResults* results, bool fullCopy) override;

    // For the maker.
    HRESULT BindControl();
    bool SetReportURLs(uint32_t kind, std::wstring_view url, std::wstring_view extraText);
    ReportEvents& Events() { return m_reportEvents; }
    // With the form of the URL that a trace may show; without one, the control shows it as a received URL.
    void SetURL(std::wstring_view url, std::optional<std::wstring> shownUrl = std::nullopt)
    {
        m_url = url;
        m_shownUrl = std::move(shownUrl);
    }
    CPageAnalysisData& MakeAnalysisData();
    PageDomData& PageInput() { return m_pageInput; }

    // For the page, which settles the answer.
    static Verdict MapVerdict(Verdict code);
    void SetVerdict(Verdict verdict) { m_verdict = verdict; }
    void SetScore(float score) { m_score = score; }
    void SetReason(std::wstring reason) { m_reason = std::move(reason); }
    void SetServerQueryURL(std::wstring url);
    void SetEngineResults(EngineResults results);
    std::wstring GetReasonCopy() const { return m_reason; }
    float Score() const { return m_score; }
    RequestId Id() const { return m_id; }
    CPageAnalysisData* AnalysisData() const { return m_analysisData.get(); }

    // Only during the run.
    const Resources& ServerResources() const { return m_pair.configuration->m_resources; }
    HANDLE CancelHandle() const { return m_cancel; }
    bool IsCancelled() const;

    void DeliverURLResult();
    void DeliverPageResult();
    void DeliverError(ScanError code, const wchar_t* text);
    void TraceResult() const;
    // The URL as a trace may show it.
    std::wstring ShownURL() const;

private:
    ~CZPEXScanResults();

    bool TakeConfiguration();
    void Dispatch();
    void ClassifyPage();
    void HandleEndPageAnalysis();
    void LookupURL();
    void HandleReportURL();

    bool PrepareResults();
    void ExtractPageData(Cancellation& cancellation);
    void AppendToWholePage() const;
    CombinedScore EvaluateStages(CPageAnalysisData& page, Cancellation& cancellation);

    bool WithholdDoubtfulVerdict();
    void StartTiming();
    void StopTiming();
    void TraceVerdict() const;

    const RequestKind m_kind;
    const RequestId m_id = 0;
    const PageId m_pageId = 0;
    const RefPtr<IZPEXScanSink> m_sink; // these two are null for a report
    const RefPtr<CZPEXPage> m_page;
    RefPtr<CZPEXControl> m_control;
    const Clock& m_clock;
    uint32_t m_startTick = 0;
    const uint32_t m_earlierShortages = MemoryShortageCount();

    // What is asked
    std::wstring m_url;
    std::optional<std::wstring> m_shownUrl;
    PageDomData m_pageInput;
    std::unique_ptr<CPageAnalysisData> m_analysisData;
    uint32_t m_reportKind = 0;
    std::wstring m_reportExtraText;
    ReportEvents m_reportEvents;

    // The run
    HANDLE m_cancel = Cancellation::NoHandle();
    ConfigurationPair m_pair;
    std::vector<IndicatorResult> m_indicatorResults;

    // The answer
    Verdict m_verdict = Verdict::NotPhishing;
    float m_score = 0;
    std::wstring m_reason; // the list entry that matched, or the category of the indicators that did
    bool m_serverQueried = false;
    std::wstring m_serverQueryUrl;
    EngineResults m_pageResult;
};

} // namespace hexpane
