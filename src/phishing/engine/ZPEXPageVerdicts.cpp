#include "base/diagnostics/ExecutionTimeTrace.h"
#include "base/diagnostics/Guard.h"
#include "base/url/UrlPasswords.h"
#include "phishing/engine/ZPEXPage.h"
#include "phishing/server/HTTPUtilities.h"

// What the page does for a running request. Of the page object itself, only the control is touched here.
namespace hexpane {
namespace {

constexpr wchar_t kWholePageReportCode[] = L"WPA";

// The form of the URL that the server may see, without the passwords that a browser or a proxy reads in it.
std::optional<std::wstring> UrlToSend(const UrlData& url, PrivacyMode mode)
{
    if (mode == PrivacyMode::FullUrl)
        return url.ShownUrl();
    if (mode == PrivacyMode::NormalizedUrl)
        return url.ShownNormalizedUrl();
    Trace(Severity::Error, L"Nothing is sent in privacy mode {}", mode);
    return std::nullopt;
}

// The summary is dumped, so it keeps no password of the page's URL nor of any URL that the page shows.
EngineResults Summarize(const CPageAnalysisData& page)
{
    EngineResults summary;
    summary.m_documentHtml = WithoutPasswords(page.m_DocumentHtml);
    summary.m_pageText = WithoutPasswords(page.m_TextData.m_BodyText + L' ' + page.m_TextInputValues);
    summary.m_labelText = WithoutPasswords(page.m_TextData.m_LabelText);
    summary.m_title = WithoutPasswords(page.m_TextData.m_Title);
    for (const FormRecord& form : page.m_Forms) {
        if (form.m_FormText.empty())
            continue;
        for (uint32_t i = 0; i < form.m_nAlike; ++i)
            summary.m_formTexts.append(form.m_FormText).append(1, L' ');
    }
    RemovePasswords(summary.m_formTexts);
    std::ranges::copy(page.m_ReservedTexts.begin(), page.m_ReservedTexts.end() - 1, summary.m_fullCopyTexts.begin());
    summary.m_lastReservedText = page.m_ReservedTexts.back();
    summary.m_pageUrl = page.m_PageUrl.ShownUrl();
    summary.m_secondUrl = page.m_SecondUrl.ShownUrl();
    summary.m_resultCode = page.m_nRefreshDelay;
    summary.m_textAsImages = page.m_bTextAsImages;
    summary.m_extractionComplete = page.m_bComplete;
    summary.m_wholePage = page.m_bEndOfPage;
    return summary;
}

} // namespace

void CZPEXPage::HandleAnalysisResult(CZPEXScanResults& request, const CombinedScore& outcome,
                                     const CPageAnalysisData& page, const IndicatorsData& indicators,
                                     std::span<const IndicatorResult> results) const
{
    if (request.IsCancelled()) {
        if (IsTracing(Severity::Warning))
            Trace(Severity::Warning, L"The analysis of {} is cancelled", page.m_PageUrl.ShownUrl());
        return;
    }

    // Set before the server is asked, so that what a failed check traces is the verdict it was checking.
    request.SetVerdict(CZPEXScanResults::MapVerdict(outcome.verdict));
    if (std::wstring category = indicators.GetDominantCategory(results); !category.empty())
        request.SetReason(std::move(category));
    request.SetScore(outcome.score);

    Verdict verdict = outcome.verdict;
    if (verdict == Verdict::SuspectedPhishing && !m_pControl->IsTestMode() && !request.IsCancelled()) {
        if (page.m_bEndOfPage && request.ServerResources().m_reportPageAnalysis)
            ReportSuspectedPage(request, page.m_PageUrl, results);
        else
            verdict = CheckSuspectedPage(request, page.m_PageUrl);
    }

    if (CZPEXScanResults::MapVerdict(verdict) != verdict)
        Trace(Severity::Warning, L"The verdict {} is unknown", verdict);
    request.SetVerdict(CZPEXScanResults::MapVerdict(verdict));
    if (m_pControl->IsTestMode())
        SetServerSideResults(request, results, verdict);
    request.DeliverPageResult();
}

void CZPEXPage::ReportSuspectedPage(CZPEXScanResults& request, const UrlData& url,
                                    std::span<const IndicatorResult> results) const
{
    const std::wstring& host = request.ServerResources().m_pageReportHost;
    Trace(Severity::Information, L"Reporting the page's analysis to {}", host);

    const PrivacyMode mode = m_pControl->Privacy();
    if (const auto sent = UrlToSend(url, mode)) {
        HTTPUtilities().ReportPageAnalysis(*sent, host, static_cast<uint32_t>(mode), kWholePageReportCode,
                                           request.CancelHandle(), request.Score(), results);
    }
}

// The server's verdict. When it gives none, the suspicion stands.
Verdict CZPEXPage::CheckSuspectedPage(CZPEXScanResults& request, const UrlData& url) const
{
    Trace(Severity::Information, L"The page is suspected, with the score {}", request.Score());
    Verdict verdict = Verdict::SuspectedPhishing;
    const PrivacyMode mode = m_pControl->Privacy();
    const auto sent = UrlToSend(url, mode);
    if (!sent)
        return verdict;

    CheckURLWithServer(request, *sent, mode, verdict);
    // Trouble with the cache must not cost the user the warning.
    Guarded([&] {
        CZPEXVerdictCache& cache = m_pControl->VerdictCache();
        cache.Init();
        cache.Store(url.ShownUrl(), verdict);
    });
    return verdict;
}

HRESULT CZPEXPage::CheckURLWithServer(CZPEXScanResults& request, std::wstring_view url, PrivacyMode mode,
                                      Verdict& verdict) const
{
    const CExecutionTimeTrace timer(L"CheckURLWithServer (not UI Blocking) - Please subtract this time from overall "
                                    L"page time to get page analysis cost");
    const std::wstring& host = request.ServerResources().m_lookupServerHost;
    Trace(Severity::Information, L"Checking {} with {}", url, host);

    return Guarded(S_FALSE, [&] {
        HTTPUtilities server;
        const auto answer = server.CheckURL(url, host, static_cast<uint32_t>(mode), request.CancelHandle());
        if (answer) {
            verdict = *answer;
            Trace(Severity::Information, L"The server's verdict is {}", verdict);
        } else {
            Trace(Severity::Warning, L"The server gave no verdict on {}", url);
            request.TraceResult();
        }
        request.SetServerQueryURL(server.LastURL());
        return answer ? S_OK : S_FALSE;
    });
}

void CZPEXPage::LookupURL(CZPEXScanResults& request, const CPageAnalysisData& page) const
{
    Verdict verdict = Verdict::Undecided;
    const PrivacyMode mode = m_pControl->Privacy();
    if (m_pControl->IsTestMode() || request.IsCancelled()) {
        if (IsTracing(Severity::Information))
            Trace(Severity::Information, L"{} is not looked up", page.m_PageUrl.ShownUrl());
    } else if (const auto sent = UrlToSend(page.m_PageUrl, mode))
        LookupURLWithServer(request, *sent, mode, verdict);

    // A look-up can only warn.
    if (verdict == Verdict::SuspectedPhishing || verdict == Verdict::KnownPhishing) {
        request.SetVerdict(verdict);
    } else {
        Trace(CZPEXScanResults::MapVerdict(verdict) == verdict ? Severity::Information : Severity::Warning,
              L"The look-up's verdict {} changes nothing", verdict);
    }
    request.DeliverPageResult();
}

HRESULT CZPEXPage::LookupURLWithServer(CZPEXScanResults& request, std::wstring_view url, PrivacyMode mode,
                                       Verdict& verdict) const
{
    const CExecutionTimeTrace timer(L"LookupURLWithServer (not UI Blocking) - Please subtract this time from overall "
                                    L"page time to get page analysis cost");
    Trace(Severity::Information, L"Looking up {}", url);

    if (const uint32_t forcedCode = m_pControl->ServerCode()) {
        Trace(Severity::Information, L"The server's answer is forced to {}", forcedCode);
        verdict = static_cast<Verdict>(forcedCode);
        request.SetServerQueryURL({});
        return S_FALSE;
    }

    return Guarded(S_FALSE, [&] {
        HTTPUtilities server;
        const auto answer = server.LookupURL(url, request.ServerResources().m_lookupServerHost,
                                             static_cast<uint32_t>(mode), request.CancelHandle());
        if (answer)
            verdict = *answer;
        else
            Trace(Severity::Error, L"The server gave no verdict on {}", url);
        request.SetServerQueryURL(server.LastURL());
        return answer ? S_OK : S_FALSE;
    });
}

bool CZPEXPage::SetServerSideResults(CZPEXScanResults& request, std::span<const IndicatorResult> results,
                                     Verdict serverVerdict)
{
    const CExecutionTimeTrace timer(L"SetServerSideResults - not UI Blocking");
    return Guarded([&] {
        EngineResults summary = Summarize(*request.AnalysisData());
        summary.m_reason = request.GetReasonCopy();
        summary.m_score = request.Score();
        summary.m_serverVerdict = serverVerdict;
        summary.m_requestId = static_cast<uint32_t>(request.Id());
        for (const IndicatorResult& result : results)
            summary.m_entries.emplace_back().Set(result.valid, result.matched, result.foundText, result.detailText);
        request.SetEngineResults(std::move(summary));
    });
}

} // namespace hexpane
