/*
 * Holds one request from its making to its answer: the setters take in what is asked, the page
 * settles verdict, score and reason, and the Deliver methods hand the object itself to the sink,
 * which reads it through the getters. Time runs from construction, and delivering a result stops
 * it first, so that the sink finds the duration in the page result. A verdict that clears a page
 * is replaced by an error if memory ran short since the request was made. A report has no sink, so
 * its failures are only traced.
 */
#include "phishing/engine/ZPEXScanResults.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Bstr.h"
#include "frame/OutParameter.h"
#include "phishing/engine/ZPEXControl.h"
#include "phishing/engine/ZPEXPage.h"
#include "phishing/storage/MemoryFile.h"

// A request as a record: filling it, reading it and delivering it. Running it is in ZPEXScanResultsRun.cpp.
namespace hexpane {
namespace {

// The texts complete the sentence that TraceVerdict builds, "... is suspected phishing".
// SetVerdict does not check its value, so the return behind the switch catches a number outside
// the enumeration.
const wchar_t* Describe(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Trusted:
        return L"a trusted domain";
    case Verdict::SuspectedPhishing:
        return L"suspected phishing";
    case Verdict::NotPhishing:
        return L"not phishing";
    case Verdict::Undecided:
        return L"suspected phishing, without a score";
    case Verdict::KnownPhishing:
        return L"a known phishing site";
    case Verdict::XssAttack:
        return L"an XSS attack";
    }
    return L"of an unknown verdict";
}

} // namespace

CZPEXScanResults::CZPEXScanResults(CZPEXControl& control)
    : m_kind(RequestKind::Report), m_control(&control), m_clock(Clock::System())
{}

CZPEXScanResults::CZPEXScanResults(CZPEXPage* page, IZPEXScanSink* sink, RequestId id, PageId pageId, RequestKind kind,
                                   const Clock& clock)
    : m_kind(kind), m_id(id), m_pageId(pageId), m_sink(sink), m_page(page), m_clock(clock)
{
    StartTiming();
    ++m_pageResult.m_scanCount;
}

CZPEXScanResults::~CZPEXScanResults()
{
    Trace(Severity::Verbose, L"Request {} ends", Hex(m_id));
}

HRESULT CZPEXScanResults::BindControl()
{
    // Run refuses a request without a control, so one whose page or sink is null never gets as far
    // as its configuration.
    if (!m_page || !m_sink)
        return E_INVALIDARG;
    m_control = &m_page->Control();
    return S_OK;
}

bool CZPEXScanResults::SetReportURLs(uint32_t kind, std::wstring_view url, std::wstring_view extraText)
{
    // The copies may run out of memory; the caller then gets false, and fields set before the
    // failure keep their new values.
    return Guarded([&] {
        m_reportKind = kind;
        m_url = url;
        m_reportExtraText = extraText;
    });
}

CPageAnalysisData& CZPEXScanResults::MakeAnalysisData()
{
    // A second call frees the first record, so no reference from an earlier call may be kept.
    m_analysisData = std::make_unique<CPageAnalysisData>();
    return *m_analysisData;
}

Verdict CZPEXScanResults::MapVerdict(Verdict code)
{
    // The range test relies on Trusted and XssAttack being the two ends of the enumeration. A
    // value outside becomes Undecided, which WithholdDoubtfulVerdict does not treat as clearing
    // the page.
    return code >= Verdict::Trusted && code <= Verdict::XssAttack ? code : Verdict::Undecided;
}

void CZPEXScanResults::SetServerQueryURL(std::wstring url)
{
    m_serverQueried = true;
    m_serverQueryUrl = std::move(url);
}

void CZPEXScanResults::SetEngineResults(EngineResults results)
{
    // The scan count belongs to this request, so it survives the replacement: with 1 here and 0 in
    // the incoming results, 1 remains. Everything else in the old record is lost, including time
    // already added.
    results.m_scanCount = m_pageResult.m_scanCount;
    m_pageResult = std::move(results);
}

bool CZPEXScanResults::IsCancelled() const
{
    // Before Run stores a handle there is nothing to test, and the request counts as not
    // cancelled.
    return m_cancel != Cancellation::NoHandle() && IsStopSignalled(m_cancel);
}

HRESULT CZPEXScanResults::GetURL(BSTR* url)
{
    return CopyToBstr(m_url, url);
}

HRESULT CZPEXScanResults::GetVerdict(Verdict* verdict)
{
    return CopyOut(m_verdict, verdict);
}

HRESULT CZPEXScanResults::GetErrorCode(uint32_t* code)
{
    return CopyOut(0, code);
}

HRESULT CZPEXScanResults::GetReason(BSTR* reason)
{
    return CopyToBstr(m_reason, reason);
}

HRESULT CZPEXScanResults::GetScore(float* score)
{
    return CopyOut(m_score, score);
}

HRESULT CZPEXScanResults::GetRequestId(uint32_t* id)
{
    return CopyOut(static_cast<uint32_t>(m_id), id);
}

HRESULT CZPEXScanResults::GetServerQueryURL(BSTR* url)
{
    return CopyToBstr(m_serverQueryUrl, url);
}

bool CZPEXScanResults::SaveResults(const char* path)
{
    MemoryFile file(MemoryFile::Mode::Write);
    if (!path || !m_pageResult.Write(file) || !file.SaveToUncompressedFile(path, MemoryFile::Strings::Plain)) {
        Trace(Severity::Error, L"Cannot save the results to {}", path);
        return false;
    }
    Trace(Severity::Information, L"Saved the results to {}", path);
    return true;
}

bool CZPEXScanResults::LoadResults(const char* path)
{
    MemoryFile file(MemoryFile::Mode::Read);
    return path && file.LoadUncompressedFile(path, MemoryFile::Strings::Plain) && m_pageResult.Read(file);
}

bool CZPEXScanResults::GetEngineResults(EngineResults* results, bool fullCopy)
{
    return results && results->Assign(&m_pageResult, fullCopy);
}

void CZPEXScanResults::DeliverURLResult()
{
    if (!m_sink || WithholdDoubtfulVerdict())
        return;
    StopTiming();
    m_sink->OnURLResult(m_id, this);
    TraceVerdict();
}

void CZPEXScanResults::DeliverPageResult()
{
    // A cancelled run tells its sink nothing, not even that its verdict was withheld.
    if (IsCancelled() || WithholdDoubtfulVerdict())
        return;

    // The verdict goes out even when memory is too short for its details.
    m_pageResult.Resize(m_indicatorResults.size());
    for (size_t i = 0; i < m_indicatorResults.size(); ++i) {
        const IndicatorResult& result = m_indicatorResults[i];
        m_pageResult.SetResult(i, result.valid, result.matched, result.foundText, result.detailText);
    }
    if (IsWholePageResult()) {
        Trace(Severity::Information, L"The result is that of a whole page");
        m_pageResult.m_wholePage = true;
    }

    // The copying above takes time, so cancellation is tested again right before the sink is
    // called.
    if (!m_sink || IsCancelled())
        return;
    TraceResult();
    StopTiming();
    Trace(Severity::Information, L"Delivering the result of request {}", Hex(m_id));
    m_sink->OnPageResult(m_id, this);
    Trace(Severity::Information, L"Delivered the result of request {}", Hex(m_id));
}

// Whatever runs out of memory counts as "not found", so a warning stands, but the lack of one proves nothing.
bool CZPEXScanResults::WithholdDoubtfulVerdict()
{
    // With 3 shortages counted at construction and 4 now, NotPhishing turns into a general error,
    // while KnownPhishing still goes out.
    const bool clears = m_verdict == Verdict::Trusted || m_verdict == Verdict::NotPhishing;
    if (!clears || MemoryShortageCount() == m_earlierShortages)
        return false;
    DeliverError(ScanError::General, L"Out of memory error");
    return true;
}

void CZPEXScanResults::DeliverError(ScanError code, const wchar_t* text)
{
    Trace(Severity::Error, L"Request {} fails: {}", Hex(m_id), text);
    if (m_sink)
        m_sink->OnScanError(m_id, code, text);
}

std::wstring CZPEXScanResults::ShownURL() const
{
    // A form given by the maker or set by HandleReportURL wins; otherwise the control derives one,
    // and without a control the result is empty rather than the raw URL.
    if (m_shownUrl)
        return *m_shownUrl;
    return m_control ? m_control->ShownUrl(m_url) : std::wstring();
}

void CZPEXScanResults::TraceVerdict() const
{
    if (IsTracing(Severity::Information)) {
        Trace(Severity::Information, L"{} is {}; score {}, reason {}", ShownURL(), Describe(m_verdict), m_score,
              m_reason);
    }
}

void CZPEXScanResults::TraceResult() const
{
    if (!IsTracing(Severity::Information))
        return;
    TraceVerdict();
    for (size_t i = 0; i < m_indicatorResults.size(); ++i) {
        if (const IndicatorResult& result = m_indicatorResults[i]; result.valid && result.matched)
            IndicatorsData::TraceIndicatorResult(i, result.foundText, result.detailText);
    }
}

void CZPEXScanResults::StartTiming()
{
    m_startTick = m_clock.TickCount();
    Trace(Severity::Information, L"Request {} starts at tick {}", Hex(m_id), m_startTick);
}

void CZPEXScanResults::StopTiming()
{
    const uint32_t now = m_clock.TickCount();
    const uint32_t elapsed = now >= m_startTick ? now - m_startTick : UINT32_MAX - m_startTick + now;
    // Added, not assigned, because the results may already carry a time: 40 ms there and ticks
    // 1000 to 1250 here make 290. The start tick stays as it is, so a second call would count the
    // same stretch again.
    m_pageResult.m_totalMilliseconds += elapsed;
    Trace(Severity::Information, L"Request {} took {} ms", Hex(m_id), elapsed);
}

} // namespace hexpane
