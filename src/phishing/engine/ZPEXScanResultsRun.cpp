/*
 * Carries out a request: Run stores the cancel handle and waits for a configuration, and Dispatch
 * picks one handler by the request's kind. The two page handlers prepare one result slot per
 * indicator, score the data stage by stage and pass the outcome to the page object, which settles
 * the answer. With whole-page analysis on, a page's data is also appended to a cache entry, which
 * the end-of-page request later takes out and scores as a whole. Lookups go straight to the page
 * object, and reports straight to the server.
 */
#include "base/diagnostics/ExecutionTimeTrace.h"
#include "base/diagnostics/Guard.h"
#include "base/platform/ScopeExit.h"
#include "phishing/engine/PageDataCache.h"
#include "phishing/engine/UrlTimeTrace.h"
#include "phishing/engine/ZPEXControl.h"
#include "phishing/engine/ZPEXPage.h"
#include "phishing/engine/ZPEXScanResults.h"
#include "phishing/page/DOMDataExtraction.h"
#include "phishing/server/HTTPUtilities.h"
#include "phishing/url/UrlParser.h"

namespace hexpane {
namespace {

// The lookup server knows the kinds 1 to 7.
uint32_t ReportKindToSend(uint32_t kind)
{
    constexpr uint32_t kLastKind = 7;
    constexpr uint32_t kDefaultKind = 2;
    // Kinds 0 and 8 are both sent as 2, while 7 goes out unchanged.
    return kind >= 1 && kind <= kLastKind ? kind : kDefaultKind;
}

} // namespace

void CZPEXScanResults::Run(HANDLE cancel)
{
    if (!m_control) {
        Trace(Severity::Error, L"Request {} has no control", Hex(m_id));
        return;
    }
    // Stored before the test, because IsCancelled looks at the stored handle.
    m_cancel = cancel;
    if (cancel == Cancellation::NoHandle() || IsCancelled()) {
        Trace(Severity::Error, L"Request {} has no cancel handle, or is cancelled", Hex(m_id));
        return;
    }

    Guarded([&] {
        if (TakeConfiguration())
            Dispatch();
        else
            DeliverError(ScanError::ConfigurationTimeout, kPageConfigurationTimeout);
    });
}

bool CZPEXScanResults::TakeConfiguration()
{
    if (!m_control->WaitForConfigLoaded())
        return false;
    // One fetch gives the configuration and its indicators together, and m_pair keeps them for the
    // whole run. ServerResources reads through this pair, so it must not be called before this has
    // succeeded.
    m_pair = m_control->GetConfigurationPair();
    return m_pair.configuration && m_pair.indicators;
}

void CZPEXScanResults::Dispatch()
{
    // Reports come first because they need no analysis data, while the handlers further down
    // dereference it. A Url request that gets here ends in a trace.
    if (m_kind == RequestKind::Report)
        HandleReportURL();
    else if (!m_analysisData)
        Trace(Severity::Error, L"Request {} has no analysis data", Hex(m_id));
    else if (m_kind == RequestKind::Page)
        ClassifyPage();
    else if (m_kind == RequestKind::EndOfPage)
        HandleEndPageAnalysis();
    else if (m_kind == RequestKind::ServerLookup)
        LookupURL();
    else
        Trace(Severity::Error, L"A request of kind {} cannot be run", m_kind);
}

// Gives every indicator a result slot at its own index. On failure it tells the sink itself, so
// the callers just return.
bool CZPEXScanResults::PrepareResults()
{
    const size_t count = m_pair.indicators ? m_pair.indicators->Count() : 0;
    Trace(Severity::Information, L"There are {} indicators", count);

    const wchar_t* problem = nullptr;
    if (!m_pair.indicators)
        problem = L"m_pIndicators is NULL - cannot continue";
    else if (count == 0)
        problem = L"Number of indicators is ZERO - bad/no config file loaded";
    else if (!Guarded([&] { m_indicatorResults.resize(count); }))
        problem = L"Out of memory error";

    if (problem)
        DeliverError(ScanError::General, problem);
    return !problem;
}

void CZPEXScanResults::ClassifyPage()
{
    const CUrlTimeTrace timer(L"CZPEXScanResults::ClassifyPage - not UI Blocking - ", [this] { return ShownURL(); });
    Cancellation cancellation(m_cancel);
    if (!PrepareResults() || cancellation.IsRequested())
        return;

    // The order matters: extraction fills the record, the cache gets it as extracted, and only
    // then does scoring take it by a reference that lets it be changed. A cancellation on the way
    // does not skip the last call; DeliverPageResult stays silent for a cancelled request.
    ExtractPageData(cancellation);
    AppendToWholePage();
    const CombinedScore outcome = EvaluateStages(*m_analysisData, cancellation);
    m_page->HandleAnalysisResult(*this, outcome, *m_analysisData, *m_pair.indicators, m_indicatorResults);
}

void CZPEXScanResults::ExtractPageData(Cancellation& cancellation)
{
    const CExecutionTimeTrace timer(L"Background data processing of page DOM data");
    const RefPtr<ConfigurationHolder>& configuration = m_pair.configuration;
    // The deleter frees nothing; its capture holds a counted reference, so the configuration lives
    // as long as the shared pointer in the record, even if that outlives this request.
    m_analysisData->m_pConfiguration.reset(configuration.Get(), [held = configuration](const Configuration*) {});

    // A page that could be read only in part is judged by that part.
    DOMDataExtraction::ProcessPageData(m_pageInput, *configuration, *m_analysisData, m_analysisData->m_PageUrl,
                                       m_control->IsTestMode(), cancellation);
}

void CZPEXScanResults::AppendToWholePage() const
{
    const bool wanted = m_pair.configuration->m_resources.m_wholePageAnalysis;
    Trace(Severity::Information, L"Whole-page analysis is {}", wanted ? L"on" : L"off");
    if (!wanted)
        return;

    const CExecutionTimeTrace timer(L"Appending data from page to whole page data");
    if (const auto entry = CPageDataCache::Instance().Find({m_page.Get(), m_pageId}))
        entry->Append(*m_analysisData);
}

CombinedScore CZPEXScanResults::EvaluateStages(CPageAnalysisData& page, Cancellation& cancellation)
{
    CombinedScore outcome;
    // The results of all stages gather in one list, and the score is combined anew from that list
    // after each stage. If stage 0 is decisive, stage 1 is never evaluated. A request cancelled
    // before the first stage yields a default outcome.
    for (uint32_t stage = 0; stage < kStageCount && !outcome.decisive && !cancellation.IsRequested(); ++stage) {
        m_pair.indicators->Evaluate(*m_pair.configuration, page, stage, m_indicatorResults, cancellation);
        outcome = m_pair.indicators->CombineScore(m_indicatorResults, cancellation);
    }
    return outcome;
}

void CZPEXScanResults::HandleEndPageAnalysis()
{
    const CUrlTimeTrace timer(L"CZPEXScanResults::HandleEndPageAnalysis - not UI Blocking - ",
                              [this] { return ShownURL(); });
    Cancellation cancellation(m_cancel);
    if (!PrepareResults() || cancellation.IsRequested())
        return;

    const CPageDataCache::Key key{m_page.Get(), m_pageId};
    // Declared before the lookup so that the entry is removed on every way out from here, also
    // when none is found or scoring throws. The key stands above it because the lambda refers to
    // it.
    const ScopeExit removeEntry([&] { CPageDataCache::Instance().Remove(key); });
    const auto entry = CPageDataCache::Instance().Find(key);
    if (!entry) {
        Trace(Severity::Error, L"Page {} has no whole-page data", m_pageId);
        return;
    }

    // The data to be scored is what earlier requests for this page gathered; this request's own
    // record supplies only the URL.
    CPageAnalysisData wholePage = entry->Take();
    wholePage.m_bEndOfPage = true;
    const CombinedScore outcome = EvaluateStages(wholePage, cancellation);

    // The indicators see a whole page without a URL, but the server has to be told which page it is.
    wholePage.m_PageUrl = m_analysisData->m_PageUrl;
    m_page->HandleAnalysisResult(*this, outcome, wholePage, *m_pair.indicators, m_indicatorResults);
}

void CZPEXScanResults::LookupURL()
{
    const CUrlTimeTrace timer(L"LookupURL - not UI Blocking - ", [this] { return ShownURL(); });
    if (!IsCancelled())
        m_page->LookupURL(*this, *m_analysisData);
}

void CZPEXScanResults::HandleReportURL()
{
    const CUrlTimeTrace timer(L"CZPEXScanResults::HandleReportURL - not UI Blocking - ", [this] { return ShownURL(); });
    if (IsCancelled()) {
        Trace(Severity::Warning, L"The report is cancelled");
        return;
    }
    const ProxyPatternMgr& patterns = m_pair.configuration->m_proxyPatterns;
    // The parser serves only as a test here: a URL that it cannot parse is not sent.
    if (UrlParser parser; !parser.parseWithProxyPatterns(m_url, patterns)) {
        Trace(Severity::Error, L"Cannot parse {}; it is not reported", ShownURL());
        return;
    }

    // The report shows the URL as it was given, without the passwords that the browser or a known proxy reads in it.
    m_shownUrl = UrlParser::ShownReceivedUrl(m_url, patterns);
    HTTPUtilities server;
    const ReportResult result = server.ReportURL(*m_shownUrl, ServerResources().m_lookupServerHost,
                                                 ReportKindToSend(m_reportKind), m_reportExtraText.c_str(), m_cancel);
    // Before the caller is woken, so that it finds its own URL there.
    if (!IsCancelled())
        m_control->SetLastReportURL(server.LastURL());

    if (result != ReportResult::Accepted) {
        Trace(Severity::Warning, L"The server did not accept the report: {}", result);
        return;
    }
    Trace(Severity::Information, L"The server accepted the report");
    if (!m_reportEvents.done.Set())
        Trace(Severity::Warning, L"Cannot tell the caller that the report is done: {}", GetLastError());
}

} // namespace hexpane
