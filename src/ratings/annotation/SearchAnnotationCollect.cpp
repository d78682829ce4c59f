#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Errors.h"
#include "ratings/annotation/PageScript.h"
#include "ratings/annotation/ResultUrl.h"
#include "ratings/annotation/SearchAnnotationMgr.h"
#include "ratings/provider/VariantArray.h"

namespace hexpane {
namespace {

// How long a page without results is given before it is looked at again.
constexpr uint32_t kEmptyPageRetryMs = 750;

constexpr OnException<HRESULT> kOnException{.outOfMemory = E_OUTOFMEMORY, .other = E_FAIL};

} // namespace

HRESULT CSearchAnnotationMgr::Annotate(const CollectRequest& request, const AnnotateOptions& options,
                                       AnnotateOutcome* outcome)
{
    const RefPtr self(this);
    return Guarded(kOnException, [&] {
        AnnotateOutcome unwanted;
        return AnnotateDocument(request, options, outcome ? *outcome : unwanted);
    });
}

HRESULT CSearchAnnotationMgr::AnnotateDocument(const CollectRequest& request, const AnnotateOptions& options,
                                               AnnotateOutcome& outcome)
{
    outcome = {};
    if (!request.entry || !request.document) {
        Trace(Severity::Error, L"Cannot annotate {} without an entry and a document", request.url);
        ResetFor(request.pageKey);
        return E_INVALIDARG;
    }

    std::optional<bool> hasScript;
    if (!options.skipCheck && HasScripts(request, hasScript))
        return S_OK;

    if (!options.keepPages)
        ResetFor(request.pageKey, options.keepFrames ? std::optional(request.pageNumber) : std::nullopt);

    if (const HRESULT result = EnsureScript(*request.entry, *request.document, hasScript); FAILED(result))
        return result;
    if (options.delayed)
        return ScheduleCollect(request, request.tries, options.delayMs);
    return CollectAndLookUp(request, options.delayMs, outcome);
}

HRESULT CSearchAnnotationMgr::CollectAndLookUp(const CollectRequest& request, uint32_t retryDelayMs,
                                               AnnotateOutcome& outcome)
{
    CollectedUrls urls;
    const bool rescan = request.tries < CollectRequest::kDefaultTries;
    if (const HRESULT result = CollectUrls(*request.document, request, rescan, urls); FAILED(result))
        return request.tries > 0 ? ScheduleCollect(request, request.tries - 1, retryDelayMs) : result;
    if (!urls.empty())
        return StartLookup(request, *request.document, urls, outcome);

    if (request.pageKey == kTopLevelPage)
        return request.tries > 0 ? ScheduleCollect(request, request.tries - 1, kEmptyPageRetryMs) : S_OK;
    if (!request.fallback)
        return S_OK;

    RefPtr<IHostDocument> current;
    if (const HRESULT result = CollectFromCurrentDocument(request, current, urls); FAILED(result)) {
        Trace(Severity::Error, L"Neither frame {} nor the page has results: {}", request.pageKey, Hex(result));
        return result;
    }
    const HRESULT result = StartLookup(request, *current, urls, outcome);
    if (outcome.started)
        outcome.document = current;
    return result;
}

HRESULT CSearchAnnotationMgr::CollectFromCurrentDocument(const CollectRequest& request, RefPtr<IHostDocument>& document,
                                                         CollectedUrls& urls)
{
    const auto browser = GetBrowser();
    if (const HRESULT result = browser ? browser->GetDocument(document.Put()) : E_FAIL; FAILED(result) || !document)
        return AsFailure(result);
    if (const HRESULT result = EnsureScript(*request.entry, *document, std::nullopt); FAILED(result))
        return result;
    if (const HRESULT result = CollectUrls(*document, request, true, urls); FAILED(result) || urls.empty())
        return AsFailure(result);
    return S_OK;
}

HRESULT CSearchAnnotationMgr::StartLookup(const CollectRequest& request, IHostDocument& document,
                                          const CollectedUrls& urls, AnnotateOutcome& outcome)
{
    const bool rightToLeft = IsRightToLeft(document);

    // Held until the page listens, so that an answer on the provider's worker finds everything in place.
    const qzScopedLock lock(m_lock);
    const PagePtr page = CreatePageState(request.pageKey, *request.entry, document, rightToLeft);
    const HRESULT result = Guarded(kOnException, [&] { return LookupUrls(request, *page, urls); });
    if (result != S_OK)
        Trace(Severity::Error, L"Cannot ask for the ratings of the results of {}: {}", request.url, Hex(result));
    if (FAILED(result)) {
        ResetFor(request.pageKey);
        return result;
    }

    outcome.started = true;
    return AttachToPage(document);
}

HRESULT CSearchAnnotationMgr::LookupUrls(const CollectRequest& request, AnnotationPageState& page,
                                         const CollectedUrls& urls)
{
    const auto provider = m_provider;
    if (!provider)
        return E_FAIL;

    const auto createUri = FindCreateUriFromMultiByte(m_urlMon.Get());
    page.urls.reserve(urls.size());
    for (const auto& url : urls) {
        if (!url)
            return E_FAIL;
        page.urls.push_back(CanonicalizeResultUrl(*url, createUri));
    }

    RefPtr<IStringList> list;
    if (const HRESULT result = CVariantArray::Create(page.urls, list.Put()); FAILED(result))
        return result;

    page.pageNumber = request.pageNumber;
    RatingRequestId id = kNoRatingRequest;
    const HRESULT result = provider->GetRatingsAsync(m_instance, list.Get(), request.url.c_str(), this,
                                                     request.pageNumber, request.pageKey, &id);
    if (FAILED(result) && result != kRatingUnderWay)
        return result;
    page.ratingRequest = id;
    return result == kRatingUnderWay ? S_OK : result;
}

HRESULT CSearchAnnotationMgr::AttachToPage(IHostDocument& document)
{
    if (UsesMessages()) {
        const auto frame = Query<IHostFrame>(&document);
        const HRESULT result = frame ? frame->AttachEventSink(this) : E_FAIL;
        if (FAILED(result))
            Trace(Severity::Error, L"Cannot listen to the page: {}", Hex(result));
        return result;
    }

    for (const PageEvent& event : {kPointerEvent, kScrollEvent, kMouseUpEvent}) {
        if (const HRESULT result = document.AttachEvent(event.name, this, event.arguments + 1); FAILED(result))
            Trace(Severity::Error, L"Cannot listen to {}: {}", event.name, Hex(result));
    }
    return S_OK;
}

} // namespace hexpane
