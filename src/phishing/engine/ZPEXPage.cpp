#include "phishing/engine/ZPEXPage.h"

#include "base/diagnostics/ExecutionTimeTrace.h"
#include "base/diagnostics/Guard.h"
#include "base/text/StringUtilities.h"
#include "phishing/engine/PageDataCache.h"
#include "phishing/engine/UrlTimeTrace.h"
#include "phishing/page/DOMDataExtraction.h"
#include "phishing/url/UrlParser.h"

// What the page does on the browser's thread. What it does for a running request is in ZPEXPageVerdicts.cpp.
namespace hexpane {
namespace {

constexpr OnException kFailures{E_OUTOFMEMORY, E_FAIL};

// The server is asked about the page behind a web proxy, not about the proxy.
void ParseForLookup(std::wstring_view url, const Configuration& configuration, CPageAnalysisData& page)
{
    const ProxyPatternMgr& patterns = configuration.m_proxyPatterns;
    UrlParser parser;
    if (!parser.parseWithProxyPatterns(url, patterns) && IsTracing(Severity::Error))
        Trace(Severity::Error, L"Cannot parse {}", UrlParser::ShownReceivedUrl(url, patterns));
    page.m_PageUrl = page.m_SecondUrl = parser.m_urlData;
    if (!parser.m_urlData.m_isProxied)
        return;

    if (UrlParser target; target.parseProxyTarget(parser.m_urlData))
        page.m_PageUrl = target.m_urlData;
    else
        Trace(Severity::Error, L"Cannot parse the proxy's target {}", parser.m_urlData.ShownTargetUrl());
}

} // namespace

struct CZPEXPage::ParsedUrl {
    // For a web proxy's URL, that of the page behind it.
    const UrlData& Target() const { return target ? *target : parser.m_urlData; }

    RefPtr<ConfigurationHolder> configuration;
    bool configurationReady = false; // it was had, with its proxy patterns, within the waits
    UrlParser parser;                // the URL as received, which is what the lists are asked about
    std::optional<UrlData> target;
};

void CZPEXPage::QuickAnswer::Fill(CZPEXScanResults& request) &&
{
    request.SetVerdict(verdict);
    request.SetScore(verdict == Verdict::KnownPhishing ? 1.0F : 0.0F);
    request.SetReason(std::move(reason));
}

HRESULT CZPEXPage::CreateInstance(IZPEXPage** page, CZPEXControl* control)
{
    if (!page)
        return E_INVALIDARG;
    *page = nullptr;
    if (!control)
        return E_INVALIDARG;

    return Guarded(kFailures, [&] {
        *page = MakeObject<CZPEXPage>(*control).Detach();
        return S_OK;
    });
}

void CZPEXPage::FinalRelease()
{
    CPageDataCache::Instance().RemoveAllOf(this);
}

HRESULT CZPEXPage::ClassifyURL(RequestId id, PageId page, const wchar_t* url, IZPEXScanSink* sink)
{
    if (!url || !sink)
        return E_INVALIDARG;

    return Guarded(kFailures, [&] {
        const std::wstring_view text = url;
        const CUrlTimeTrace timer(L"ClassifyURL - UI blocking - ", [&] { return m_pControl->ShownUrl(text); });
        const RefPtr<CZPEXScanResults> request = InitResults(sink, id, page, RequestKind::Url);
        if (!request)
            return E_FAIL;

        std::optional<QuickAnswer> answer = AnswerURL(text, *request);
        if (!answer)
            return E_UNEXPECTED;
        std::move(*answer).Fill(*request);
        request->DeliverURLResult();
        return S_OK;
    });
}

HRESULT CZPEXPage::ClassifyPageDOM(BrowserKind kind, RequestId id, PageId page, const wchar_t* url,
                                   const wchar_t* collected, IHostDocument* document, IZPEXScanSink* sink, RunMode mode)
{
    if (!sink || !document || !url || (kind == BrowserKind::Chrome && !collected)) {
        Trace(Severity::Error, L"The request for the page {} lacks an argument",
              m_pControl->TracedUrl(Severity::Error, NullableText(url)));
        return E_INVALIDARG;
    }

    return Guarded(kFailures, [&] {
        std::wstring pageUrl = url;
        const CUrlTimeTrace timer(L"ClassifyPageDOM - UI blocking - ", [&] { return m_pControl->ShownUrl(pageUrl); });
        if (IsResourceURL(pageUrl) && !DOMDataExtraction::ReadDocumentURL(document, pageUrl)) {
            Trace(Severity::Error, L"The document of {} does not tell its URL",
                  m_pControl->TracedUrl(Severity::Error, pageUrl));
            return E_FAIL;
        }
        const RefPtr<CZPEXScanResults> request = InitResults(sink, id, page, RequestKind::Page);
        if (!request)
            return E_FAIL;

        PageAnswer answer = AnswerPage(pageUrl, *request);
        if (answer.lacksConfiguration) {
            // A page that nothing could judge is not reported clean: it keeps the status that it began with.
            request->DeliverError(ScanError::ConfigurationTimeout, kPageConfigurationTimeout);
        } else if (answer.quick) {
            std::move(*answer.quick).Fill(*request);
            request->DeliverPageResult();
        } else {
            CollectPage(kind, collected, document, *request);
            HandOn(*request, mode);
        }
        return S_OK;
    });
}

HRESULT CZPEXPage::ClassifyURLServer(RequestId id, PageId, const wchar_t* url, IZPEXScanSink* sink, RunMode mode)
{
    if (!sink || !url)
        return E_INVALIDARG;

    return Guarded(kFailures, [&] {
        const CUrlTimeTrace timer(L"ClassifyURLServer - UI blocking - ", [&] { return m_pControl->ShownUrl(url); });
        const auto request = MakeObject<CZPEXScanResults>(this, sink, id, PageId{0}, RequestKind::ServerLookup);
        if (const HRESULT result = request->BindControl(); FAILED(result))
            return result;
        request->SetURL(url);

        if (IsResourceURL(url)) {
            QuickAnswer::ForResource().Fill(*request);
            request->DeliverPageResult();
        } else if (!m_pControl->WaitForConfigLoaded()) {
            request->DeliverError(ScanError::ConfigurationTimeout,
                                  L"Timeout waiting for configuration file to load in ClassifyPageServer");
        } else {
            ParseForLookup(url, *m_pControl->GetConfiguration(), request->MakeAnalysisData());
            HandOn(*request, mode);
        }
        return S_OK;
    });
}

HRESULT CZPEXPage::BeginPage(IZPEXScanSink*, const wchar_t* url, RequestId, PageId page)
{
    m_beginPageUrl.clear();
    m_beginUrlChecked = m_beginUrlSafe = false;
    if (!url)
        return E_INVALIDARG;

    return Guarded(E_FAIL, [&] {
        if (IsResourceURL(url)) {
            Trace(Severity::Information, L"The page {} is a resource",
                  m_pControl->TracedUrl(Severity::Information, url));
            return S_OK;
        }
        m_beginPageUrl = url;
        if (m_pControl->WantsWholePages())
            CPageDataCache::Instance().CreateEntry({this, page});
        return S_OK;
    });
}

HRESULT CZPEXPage::EndPage(IZPEXScanSink* sink, const wchar_t* url, RequestId id, PageId page, RunMode mode)
{
    m_beginUrlSafe = false;
    if (!url)
        return E_INVALIDARG;

    return Guarded(kFailures, [&] {
        if (!m_pControl->WaitForConfigDataSet()) {
            Trace(Severity::Error, L"There is no configuration at the end of {}",
                  m_pControl->TracedUrl(Severity::Error, url));
            return E_FAIL;
        }
        const RefPtr<CZPEXScanResults> request = InitResults(sink, id, page, RequestKind::EndOfPage);
        if (!request)
            return E_FAIL;

        for (;;) {
            ParsedUrl parsed;
            const HRESULT result = InitPageProcessing(url, *request, parsed);
            if (m_pControl->IsSuperseded(parsed.configuration.Get()))
                continue;
            if (FAILED(result))
                return result;

            if (parsed.configuration->m_resources.m_wholePageAnalysis)
                HandOn(*request, mode);
            else
                CPageDataCache::Instance().PurgeExpired();
            return S_OK;
        }
    });
}

bool CZPEXPage::IsResourceURL(std::wstring_view url)
{
    const auto begins = [&](std::wstring_view scheme) { return StringUtilities::StartsWithNoCase(url, scheme); };
    return !(begins(L"http:") || begins(L"https:") || begins(L"ftp:")) || url == L"http:///";
}

// Null on failure.
RefPtr<CZPEXScanResults> CZPEXPage::InitResults(IZPEXScanSink* sink, RequestId id, PageId page, RequestKind kind)
{
    const CExecutionTimeTrace timer(L"CZPEXPage::InitResults");
    auto request = Guarded(nullptr, [&] { return MakeObject<CZPEXScanResults>(this, sink, id, page, kind); });
    if (!request || FAILED(request->BindControl())) {
        Trace(Severity::Error, L"Cannot make request {}", Hex(id));
        return nullptr;
    }
    return request;
}

HRESULT CZPEXPage::InitPageProcessing(std::wstring_view url, CZPEXScanResults& request, ParsedUrl& parsed) const
{
    const CExecutionTimeTrace timer(L"CZPEXPage::InitPageProcessing");
    if (IsResourceURL(url)) {
        Trace(Severity::Error, L"The page {} is a resource", m_pControl->TracedUrl(Severity::Error, url));
        return E_FAIL;
    }
    if (!ParseURLW(url, parsed))
        return E_FAIL;

    CPageAnalysisData& page = request.MakeAnalysisData();
    page.m_PageUrl = page.m_SecondUrl = parsed.Target();
    if (const UrlData& received = parsed.parser.m_urlData; received.m_isProxied)
        request.SetURL(received.m_targetUrl, received.ShownTargetUrl());
    else
        request.SetURL(url);
    return S_OK;
}

bool CZPEXPage::ParseURLW(std::wstring_view url, ParsedUrl& parsed) const
{
    const CExecutionTimeTrace timer(L"CZPEXPage::ParseURLW");
    if (m_pControl->WaitForConfigDataSet())
        parsed.configuration = m_pControl->GetConfiguration();
    if (!parsed.configuration || !parsed.configuration->WaitOnProxyPatternsLoaded()) {
        Trace(Severity::Error, L"There is no configuration to parse {} by",
              m_pControl->TracedUrl(Severity::Error, url));
        return false;
    }
    parsed.configurationReady = true;

    const ProxyPatternMgr& patterns = parsed.configuration->m_proxyPatterns;
    if (!parsed.parser.parseWithProxyPatterns(url, patterns)) {
        Trace(Severity::Error, L"Cannot parse {}", m_pControl->TracedUrl(Severity::Error, url));
        return false;
    }

    if (const UrlData& received = parsed.parser.m_urlData; received.m_isProxied) {
        if (UrlParser target; target.parseProxyTarget(received, &patterns))
            parsed.target = target.m_urlData;
        else
            Trace(Severity::Error, L"Cannot parse the proxy's target {}", received.ShownTargetUrl());
    }
    return true;
}

void CZPEXPage::HandOn(CZPEXScanResults& request, RunMode mode) const
{
    if (mode == RunMode::Queued)
        m_pControl->QueueWorkItem(request);
    else
        request.Run(m_pControl->StopEvent());
}

// Nothing when the URL cannot be parsed.
std::optional<CZPEXPage::QuickAnswer> CZPEXPage::AnswerURL(std::wstring_view url, CZPEXScanResults& request) const
{
    if (IsResourceURL(url)) {
        request.SetURL(url);
        return QuickAnswer::ForResource();
    }

    for (;;) {
        ParsedUrl parsed;
        std::optional<QuickAnswer> answer;
        if (ParseURLW(url, parsed)) {
            request.SetURL(parsed.Target().m_url, parsed.Target().ShownUrl());
            answer = MatchURLLists(parsed);
        }
        if (!m_pControl->IsSuperseded(parsed.configuration.Get()))
            return answer;
    }
}

CZPEXPage::PageAnswer CZPEXPage::AnswerPage(std::wstring_view url, CZPEXScanResults& request)
{
    for (;;) {
        ParsedUrl parsed;
        PageAnswer answer;
        if (SUCCEEDED(InitPageProcessing(url, request, parsed))) {
            request.SetURL(parsed.parser.m_url, parsed.parser.m_urlData.ShownUrl());
            answer.quick = MatchPageLists(parsed);
        } else if (IsResourceURL(url) || parsed.configurationReady) {
            answer.quick = QuickAnswer::ForResource();
        } else {
            answer.lacksConfiguration = true;
        }
        if (m_pControl->IsSuperseded(parsed.configuration.Get()))
            continue;

        if (!answer.quick && !answer.lacksConfiguration) {
            const CExecutionTimeTrace timer(L"Copy UrlData");
            request.AnalysisData()->m_PageUrl = parsed.parser.m_urlData;
        }
        return answer;
    }
}

// For a URL alone, the safe lists serve only to overrule the block list. Nothing when the block list could not be had
// within its wait: a URL that no list was asked about is not clean.
std::optional<CZPEXPage::QuickAnswer> CZPEXPage::MatchURLLists(ParsedUrl& parsed) const
{
    const Configuration& configuration = *parsed.configuration;
    QuickAnswer answer;
    // The wait's own answer: a list that is read meanwhile was still not asked.
    const std::optional<bool> blocked = FindOnBlockList(parsed.parser, configuration, answer.reason);
    if (!blocked)
        return std::nullopt;
    if (*blocked) {
        const bool safe =
            configuration.WaitOnConfigFullyLoaded() && CheckSafeList(parsed.parser, configuration, answer.reason);
        answer.verdict = safe ? Verdict::Trusted : Verdict::KnownPhishing;
    }
    return answer;
}

std::optional<CZPEXPage::QuickAnswer> CZPEXPage::MatchPageLists(ParsedUrl& parsed)
{
    const Configuration& configuration = *parsed.configuration;
    std::wstring name;
    if (CheckSafeList(parsed.parser, configuration, name) || IsBeginPageSafe(configuration, name))
        return QuickAnswer{Verdict::Trusted, std::move(name)};
    if (CheckBlockList(parsed.parser, configuration, name))
        return QuickAnswer{Verdict::KnownPhishing, std::move(name)};
    return std::nullopt;
}

bool CZPEXPage::CheckBlockList(UrlParser& url, const Configuration& configuration, std::wstring& name)
{
    return FindOnBlockList(url, configuration, name).value_or(false);
}

std::optional<bool> CZPEXPage::FindOnBlockList(UrlParser& url, const Configuration& configuration, std::wstring& name)
{
    const CExecutionTimeTrace timer(L"Check if in block list");
    if (!configuration.WaitOnBlocklistLoaded()) {
        Trace(Severity::Error, L"The block list is not loaded");
        return std::nullopt;
    }
    if (!configuration.m_blockList.MatchURL(url, name))
        return false;
    Trace(Severity::Information, L"The URL is on the block list, as {}", name);
    return true;
}

bool CZPEXPage::CheckSafeList(UrlParser& url, const Configuration& configuration, std::wstring& name) const
{
    const CExecutionTimeTrace timer(L"Check if in safeList or exceptionDomains");
    if (!configuration.WaitOnSafeListLoaded()) {
        Trace(Severity::Error, L"The safe lists are not loaded");
        return false;
    }
    if (m_pControl->IsTestMode())
        return false;

    const auto isOn = [&](const NetLocations& list, const wchar_t* title) {
        const bool found = list.MatchURL(url, name);
        if (found)
            Trace(Severity::Information, L"The URL is on the list of {}, as {}", title, name);
        return found;
    };
    if (isOn(configuration.m_exceptionDomains, L"exception domains"))
        return false;
    if (isOn(configuration.m_safeList, L"safe sites"))
        return true;
    return configuration.IsFullyLoaded() && (isOn(configuration.m_searchServices, L"search services") ||
                                             isOn(configuration.m_popularSites, L"popular sites") ||
                                             isOn(configuration.m_trustedDomainSites, L"trusted domains"));
}

bool CZPEXPage::IsBeginPageSafe(const Configuration& configuration, std::wstring& name)
{
    if (!configuration.IsFullyLoaded() || m_pControl->IsTestMode())
        return false;

    if (!m_beginUrlChecked && !m_beginPageUrl.empty()) {
        const CExecutionTimeTrace timer(L"Check BeginPage URL");
        UrlParser parser;
        m_beginUrlSafe = parser.parse(m_beginPageUrl) && CheckSafeList(parser, configuration, name);
        m_beginUrlChecked = true;
    }
    if (m_beginUrlSafe) {
        Trace(Severity::Information, L"The frame is trusted, since its page began at {}",
              m_pControl->TracedUrl(Severity::Information, m_beginPageUrl));
    }
    return m_beginUrlSafe;
}

// A page whose content cannot be had is still judged, by its URL.
void CZPEXPage::CollectPage(BrowserKind kind, const wchar_t* collected, IHostDocument* document,
                            CZPEXScanResults& request) const
{
    PageDomData& input = request.PageInput();
    if (kind == BrowserKind::Chrome) {
        const CExecutionTimeTrace timer(L"Copying collected page data for Chrome");
        input.m_bCollectedString = true;
        Guarded([&] { input.m_CollectedData = collected; });
    } else {
        const CExecutionTimeTrace timer(L"DOM Collection");
        DOMDataExtraction().WalkDocument(static_cast<uint32_t>(kind), document, m_pControl->IsTestMode(), input,
                                         request.AnalysisData()->m_PageUrl);
    }
}

} // namespace hexpane
