#include "base/diagnostics/ErrorEvent.h"
#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "ratings/annotation/PageScript.h"
#include "ratings/annotation/SearchAnnotationMgr.h"
#include "ratings/search/vxSettingsKDX.h"

#include <algorithm>
#include <atomic>
#include <optional>

namespace hexpane {
namespace {

constexpr uint32_t kWatchIntervalMs = 500;
constexpr uint32_t kWatchRuns = 20;
constexpr uint32_t kRefusalRetryMs = 10;

// A page that refuses every list would otherwise be collected a hundred times a second for as long as it is open.
constexpr uint32_t kMaxRefusals = 3;

// The flags of a post.
constexpr uint8_t kCollectionPost = 0;
constexpr uint8_t kResultListPost = 1;

std::atomic<uint32_t> g_lastRequestId{0};

bool IsListedForImmediatePost(std::wstring_view url)
{
    vxSettingsKDX settings;
    std::vector<std::wstring> fragments;
    if (FAILED(settings.Init()) || FAILED(settings.ReadValueNames(L"Quillo\\Search\\AsyncCallbackMatch", fragments)))
        return false;
    return std::ranges::any_of(fragments, [&](const std::wstring& fragment) {
        return !fragment.empty() && url.find(fragment) != std::wstring_view::npos;
    });
}

} // namespace

HRESULT CSearchAnnotationMgr::ScheduleCollect(const CollectRequest& request, uint32_t tries, uint32_t delayMs)
{
    const auto filed = std::make_shared<CollectRequest>(request);
    filed->tries = tries;
    const bool atOnce = UsesMessages() || IsListedForImmediatePost(request.url);

    const RequestId id = ++g_lastRequestId;
    if (const qzScopedLock lock(m_lock); !m_requests.emplace(id, filed).second) {
        ReportErrorEvent(static_cast<uint32_t>(E_UNEXPECTED));
        return E_UNEXPECTED;
    }

    const HRESULT result = atOnce ? Post(static_cast<uint32_t>(Callback::Collect), id, kCollectionPost)
                                  : StartTimer(Callback::Collect, id, delayMs);
    if (FAILED(result)) {
        const qzScopedLock lock(m_lock);
        m_requests.erase(id);
    }
    return result;
}

uint32_t CSearchAnnotationMgr::GetCallbackCookie()
{
    const qzScopedLock lock(m_lock);
    return m_callbackCookie;
}

HRESULT CSearchAnnotationMgr::Post(uint32_t code, uint64_t id, uint8_t flag)
{
    const uint32_t cookie = GetCallbackCookie();
    const HRESULT result = cookie ? m_callbacks->Post(cookie, this, code, id, flag) : E_FAIL;
    if (FAILED(result))
        Trace(Severity::Error, L"Cannot post {} for {}: {}", Hex(code), id, Hex(result));
    return result;
}

HRESULT CSearchAnnotationMgr::StartTimer(Callback callback, RequestId id, uint32_t delayMs)
{
    const auto code = static_cast<uint32_t>(callback);
    const uint32_t cookie = GetCallbackCookie();
    uint32_t timer = 0;
    const HRESULT result = cookie ? m_callbacks->SetTimer(cookie, this, code, id, delayMs, &timer) : E_FAIL;
    if (FAILED(result)) {
        Trace(Severity::Error, L"Cannot start timer {} for {}: {}", Hex(code), id, Hex(result));
        return result;
    }

    const qzScopedLock lock(m_lock);
    if (timer && !Guarded([&] { m_timers.push_back(timer); })) {
        m_callbacks->KillTimer(cookie, timer);
        return E_OUTOFMEMORY;
    }
    return result;
}

CSearchAnnotationMgr::RequestPtr CSearchAnnotationMgr::FindRequest(RequestId id)
{
    const qzScopedLock lock(m_lock);
    const auto found = m_requests.find(id);
    return found != m_requests.end() ? found->second : nullptr;
}

CollectRequest CSearchAnnotationMgr::Snapshot(const CollectRequest& request)
{
    const qzScopedLock lock(m_lock);
    return request;
}

HRESULT CSearchAnnotationMgr::OnPosted(uint64_t code, uint64_t id)
{
    const RefPtr self(this);
    Guarded([&] {
        const auto callback = static_cast<Callback>(code);
        if (callback != Callback::Collect && callback != Callback::Watch) {
            RunResultStep(static_cast<PageNumber>(code), id);
            return;
        }

        const auto requestId = static_cast<RequestId>(id);
        const RequestPtr request = FindRequest(requestId);
        if (!request)
            return;
        if (callback == Callback::Watch)
            RunWatch(requestId, *request);
        else
            RunCollection(*request, false);
    });
    return S_OK;
}

void CSearchAnnotationMgr::RunCollection(CollectRequest& request, bool skipCheck)
{
    if (const qzScopedLock lock(m_lock); m_listRefused)
        skipCheck = true;

    // Nobody annotates the sub-frames again after this run, and their images need the results behind them.
    const AnnotateOptions options{.skipCheck = skipCheck, .keepFrames = true};
    AnnotateOutcome outcome;
    if (const HRESULT result = Annotate(Snapshot(request), options, &outcome); result != S_OK) {
        Trace(Severity::Error, L"The collection for {} failed: {}", request.url, Hex(result));
        return;
    }
    if (outcome.document) {
        const qzScopedLock lock(m_lock);
        request.document = outcome.document;
    }
}

// A page that redraws its results loses its images.
void CSearchAnnotationMgr::RunWatch(RequestId id, CollectRequest& request)
{
    const auto document = Snapshot(request).document;
    uint32_t available = 0;
    if (!document || FAILED(document->IsAvailable(&available)) || !available)
        return;

    const bool annotated = ElementExists(*document, kFirstResultElement);
    bool watchAgain = false;
    {
        const qzScopedLock lock(m_lock);
        watchAgain = request.tries > 1;
        request.tries = !annotated ? 1 : watchAgain ? request.tries - 1 : 0;
    }

    if (!annotated)
        RunCollection(request, true);
    else if (watchAgain)
        StartTimer(Callback::Watch, id, kWatchIntervalMs);
}

HRESULT CSearchAnnotationMgr::OnRatingsComplete(IRatingCollection* ratings, HRESULT result, uint64_t pageNumber,
                                                uint64_t pageKey)
{
    const RefPtr self(this);
    return Guarded(S_OK, [&] {
        const auto number = static_cast<PageNumber>(pageNumber);
        {
            const qzScopedLock lock(m_lock);
            const PagePtr page = FindPage(pageKey);
            // An answer that was too far on its way to be cancelled must not follow one that has been given at once.
            if (!page || page->pageNumber != number || page->ratingRequest == kNoRatingRequest) {
                Trace(Severity::Information, L"The ratings for page {}, key {} are no longer wanted", number, pageKey);
                return S_OK;
            }

            uint32_t count = 0;
            if (result != S_OK || !ratings || FAILED(ratings->GetCount(&count)) || count == 0 ||
                count != page->urls.size()) {
                Trace(Severity::Error, L"Got {} ratings for {} results: {}", count, page->urls.size(), Hex(result));
                return S_OK;
            }

            std::vector<AnnotationResult> results;
            results.reserve(count);
            for (uint32_t i = 0; i < count; ++i)
                results.push_back(ReadAnnotationResult(*ratings, i));
            page->xml = BuildResultList(results);
            page->results = std::move(results);
            page->entry.Reset();
        }
        // This is mostly the provider's worker. A host may take a call from there only with the help of the browser's
        // thread, which may be waiting for the lock on its way to leave the page.
        return HandOverResults(number, pageKey);
    });
}

// A message can be sent from any thread, but a document may be touched only on the browser's.
HRESULT CSearchAnnotationMgr::HandOverResults(PageNumber number, PageKey key)
{
    return UsesMessages() ? OnPosted(number, key) : Post(number, key, kResultListPost);
}

void CSearchAnnotationMgr::RunResultStep(PageNumber number, PageKey key)
{
    RefPtr<IHostDocument> document;
    std::wstring xml;
    {
        const qzScopedLock lock(m_lock);
        const PagePtr page = FindPage(key);
        if (!page || page->pageNumber != number) {
            Trace(Severity::Information, L"The result list for page {}, key {} is no longer wanted", number, key);
            return;
        }
        if (!page->document || page->xml.empty()) {
            Trace(Severity::Error, L"Page {}, key {} has no document or no result list", number, key);
            return;
        }
        document = page->document;
        xml = page->xml;
    }
    // Without the lock, for the reason that OnRatingsComplete gives: in browser kind 3 this is the provider's worker.
    FollowUpResults(number, key, SetResults(*document, xml));
}

// The page may have been left while it was given its results.
void CSearchAnnotationMgr::FollowUpResults(PageNumber number, PageKey key, HRESULT answer)
{
    struct Timer {
        Callback callback;
        RequestId id;
        uint32_t delayMs;
    };
    std::optional<Timer> next;
    RequestPtr finished; // let go of after the lock, since it holds a document
    {
        const qzScopedLock lock(m_lock);
        if (const PagePtr page = FindPage(key); !page || page->pageNumber != number || !page->document)
            return;

        // Every retry files a request of its own. The last is the one that found the results.
        const auto found = std::find_if(m_requests.rbegin(), m_requests.rend(), [&](const auto& filed) {
            return filed.second->pageKey == key && filed.second->pageNumber == number;
        });
        if (found == m_requests.rend())
            return;

        const auto [id, request] = *found;
        if (answer == S_OK && m_watchResults) {
            request->tries = kWatchRuns;
            request->refusals = 0;
            next = Timer{Callback::Watch, id, kWatchIntervalMs};
        } else if (answer == S_FALSE && request->refusals < kMaxRefusals) {
            request->tries = 1;
            ++request->refusals;
            m_listRefused = true;
            next = Timer{Callback::Collect, id, kRefusalRetryMs};
        } else {
            finished = request;
            m_requests.erase(id);
        }
    }
    if (next)
        StartTimer(next->callback, next->id, next->delayMs);
}

} // namespace hexpane
