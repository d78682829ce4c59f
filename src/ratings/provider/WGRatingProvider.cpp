/*
 * Takes rating requests, passes them as look-ups to the service client and brings the answers back
 * to the requesters. An asynchronous request gets its id from the client and waits in the pending
 * map; the client's completion then takes the entry out, builds the collection and calls the
 * requester. Cancelling takes the entry out as well, so whichever comes first decides the outcome.
 * The lock m_lookupLock guards the client, the pending map and the owner texts, and is released
 * before a requester is called. Init must have made the client before a look-up can succeed.
 */
#include "ratings/provider/WGRatingProvider.h"

#include "base/diagnostics/ErrorEvent.h"
#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Bstr.h"
#include "base/platform/CriticalSection.h"
#include "base/platform/Errors.h"
#include "frame/OutParameter.h"
#include "ratings/provider/LookupService.h"
#include "ratings/provider/RatingCollection.h"

#include <mutex>
#include <source_location>

namespace hexpane {
namespace {

// The default argument is evaluated at the call, so the trace shows the place that refused the
// argument and not this helper.
HRESULT RefuseArgument(const wchar_t* name, const std::source_location& where = std::source_location::current())
{
    TraceAt(where, Severity::Error, L"The rating provider was given no valid {}", name);
    return E_INVALIDARG;
}

HRESULT NoService(const std::source_location& where = std::source_location::current())
{
    TraceAt(where, Severity::Error, L"The rating provider is not initialised");
    return E_FAIL;
}

// Fills a look-up with one URL. LookUpNow and LookUpLater pass their arguments through, and these
// choose between this overload and the one for lists.
HRESULT MakeLookup(RefPtr<CLookup>& lookup, const wchar_t* url)
{
    if (!url)
        return RefuseArgument(L"URL");

    HRESULT result = CLookup::Create(lookup.Put());
    if (SUCCEEDED(result))
        result = lookup->AddURL(url);
    if (FAILED(result))
        Trace(Severity::Error, L"Cannot make a look-up of {}: {}", url, Hex(result));
    return result;
}

HRESULT MakeLookup(RefPtr<CLookup>& lookup, IStringList* urls, const wchar_t* requestText)
{
    if (!urls)
        return RefuseArgument(L"URL list");
    uint32_t count = 0;
    if (FAILED(urls->GetCount(&count)) || count == 0) {
        Trace(Severity::Error, L"The list of URLs to rate is empty");
        return E_FAIL;
    }

    HRESULT result = CLookup::Create(lookup.Put());
    // Of three entries whose second cannot be read, the look-up gets the first, an empty URL and
    // the third. The loop goes on only after S_OK, so any other success code ends it with the URLs
    // added so far.
    for (uint32_t i = 0; i < count && result == S_OK; ++i) {
        Bstr url;
        result = SUCCEEDED(urls->GetAt(i, url.Put())) ? lookup->AddURL(url.CStr()) : E_FAIL;
        // The answer must line up with the list, so an entry that is lost leaves an empty one.
        if (FAILED(result))
            result = lookup->AddURL(L"");
    }
    if (SUCCEEDED(result) && requestText)
        result = lookup->SetRequestString(requestText);
    if (FAILED(result))
        Trace(Severity::Error, L"Cannot make a look-up of {} URLs: {}", count, Hex(result));
    return result;
}

} // namespace

// The client calls the provider back through this. The provider's last release cuts it loose under its lock, so a
// completion either holds a live provider or finds none, and the provider's end drops the requests still pending.
class CWGRatingProvider::CLookupCompletion final : public CObject<ILookupCallback> {
public:
    explicit CLookupCompletion(CWGRatingProvider& provider) : m_provider(&provider) {}

    HRESULT OnLookupComplete(CLookup* lookup, RatingRequestId request, HRESULT status) override
    {
        RefPtr<CWGRatingProvider> provider;
        {
            const std::scoped_lock lock(m_lock);
            // The reference is taken under the lock, before the provider's last release can get
            // in. The call and the release of this reference come after the lock, because that
            // release takes the same lock in DropProviderReference.
            provider = m_provider;
        }
        if (!provider) {
            Trace(Severity::Information, L"The provider of rating request {} has gone", request);
            return E_FAIL;
        }
        return provider->OnLookupComplete(lookup, request, status);
    }

    // The references left; after the last one the provider is cut loose.
    uint64_t DropProviderReference(CWGRatingProvider& provider)
    {
        const std::scoped_lock lock(m_lock);
        // The count falls and the pointer is cleared under one hold of the lock. Between two
        // separate holds, OnLookupComplete could take a reference to a provider whose count is
        // already 0.
        const uint64_t left = provider.DropReference();
        if (left == 0)
            m_provider = nullptr;
        return left;
    }

private:
    CriticalSection m_lock;
    // Not a counted reference: the provider holds the completion, so counting in both directions
    // would keep the two alive for ever.
    CWGRatingProvider* m_provider;
};

CWGRatingProvider::CWGRatingProvider() : m_completion(MakeObject<CLookupCompletion>(*this)) {}

// Goes through the completion so that the last release and an arriving answer exclude each other.
// Dispose runs once that lock is free, because the provider's end lets go of the completion that
// contains the lock.
uint64_t CWGRatingProvider::Release()
{
    const uint64_t left = m_completion->DropProviderReference(*this);
    if (left == 0)
        Dispose();
    return left;
}

HRESULT CWGRatingProvider::Create(ISiteRatingProvider** provider)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        const auto made = MakeObject<CWGRatingProvider>();
        const HRESULT result = made->Init();
        // The provider is handed out only when Init returns S_OK; otherwise it ends here with its
        // last reference.
        return result == S_OK ? CopyOut(made, provider) : result;
    });
}

HRESULT CWGRatingProvider::Init()
{
    const qzScopedLock lock(m_lookupLock);
    // A second call keeps the client that is already there.
    if (m_service)
        return S_OK;

    const HRESULT result = CLookupService::CreateInstance(m_service.Put());
    if (FAILED(result))
        ReportErrorEvent(result);
    return result;
}

HRESULT CWGRatingProvider::Uninit()
{
    // These two go after the lock: releasing the client waits for its worker, which may be waiting for the lock.
    RefPtr<ILookupService> service;
    PendingRequests dropped;

    const qzScopedLock lock(m_lookupLock);
    if (m_service) {
        service = std::move(m_service);
        service->Shutdown();
        // Requesters whose entries go here are not called. A completion that still arrives for one
        // of them finds no entry and ends with E_FAIL.
        dropped.swap(m_pending);
        m_config.ClearSearchConfig();
    }
    return S_OK;
}

// Unlike Uninit, this keeps the client and the pending entries.
HRESULT CWGRatingProvider::ShutdownService()
{
    const qzScopedLock lock(m_lookupLock);
    return m_service ? m_service->Shutdown() : NoService();
}

HRESULT CWGRatingProvider::QueryServiceValue(const wchar_t* name, BSTR* value)
{
    if (!name)
        return RefuseArgument(L"value name");
    const qzScopedLock lock(m_lookupLock);
    return m_service ? m_service->QueryValue(name, value) : NoService();
}

// Makes the look-up and passes it to the client under one hold of the lock. The callers' output
// parameters are not passed on, so they stay as they were.
template <class... What>
HRESULT CWGRatingProvider::LookUpNow(What... what)
{
    return Guarded(E_FAIL, [&] {
        const qzScopedLock lock(m_lookupLock);
        if (!m_service)
            return NoService();
        RefPtr<CLookup> lookup;
        const HRESULT result = MakeLookup(lookup, what...);
        // The client refuses every synchronous look-up, so there are never records to read.
        return FAILED(result) ? result : AsFailure(m_service->SyncLookup(lookup.Get(), 0, nullptr));
    });
}

HRESULT CWGRatingProvider::GetRatings(IStringList* urls, const wchar_t* requestText, IRatingCollection**)
{
    return LookUpNow(urls, requestText);
}

HRESULT CWGRatingProvider::GetRating(const wchar_t* url, SafetyRating*, BusinessRating*, IThreatInfo**, IShoppingInfo**,
                                     BSTR*, IRatingResult**)
{
    return LookUpNow(url);
}

// Starts a look-up and answers in one of two ways. S_OK with a request id means that the callback
// is still to come. S_OK with kNoRatingRequest means that the callback has already been called
// before the return, and a failure of the service reached it as the status, not as the return
// value.
template <class... What>
HRESULT CWGRatingProvider::LookUpLater(const PendingRatingRequest& requester, RatingRequestId* request, What... what)
{
    if (!request)
        return RefuseArgument(L"place for the request id");
    *request = kNoRatingRequest;
    if (requester.owner == kInvalidRatingOwner || !requester.callback)
        return RefuseArgument(L"owner or callback");

    RefPtr<CLookup> lookup;
    // Declared outside the locked block, so that an entry taken out below is destroyed, and its
    // callback released, after the lock.
    PendingRequests::node_type replaced;
    HRESULT result = S_OK;
    {
        // A reply that comes at once waits for this lock, and so finds its entry.
        const qzScopedLock lock(m_lookupLock);
        if (!m_service)
            return NoService();
        if (result = MakeLookup(lookup, what...); FAILED(result))
            return result;

        RatingRequestId id = kNoRatingRequest;
        result = m_service->Lookup(lookup.Get(), m_completion.Get(), &id, 0);
        if (id != kNoRatingRequest) {
            // An entry that still stands under this id would make emplace keep the old requester,
            // so it is taken out first.
            replaced = m_pending.extract(id);
            if (!Guarded([&] { m_pending.emplace(id, requester); })) {
                // Without an entry the answer could reach nobody, so the request is withdrawn. The
                // caller's id is still kNoRatingRequest at this point.
                m_service->Cancel(id);
                return E_FAIL;
            }
            *request = id;
            return S_OK;
        }
    }

    // A service that answers with no request id has rated nothing, and the look-up's status says so.
    if (SUCCEEDED(result))
        result = lookup->Status();
    if (FAILED(result))
        Trace(Severity::Warning, L"The rating service cannot be asked: {}", Hex(result));
    // The lock is free here, so the callback may call the provider again.
    return DeliverResults(*lookup, requester, result);
}

HRESULT CWGRatingProvider::GetRatingAsync(RatingOwnerId owner, const wchar_t* url, IRatingCallback* callback,
                                          uint64_t context1, uint64_t context2, RatingRequestId* request)
{
    return Guarded(E_FAIL, [&] { return LookUpLater({owner, context1, context2, callback}, request, url); });
}

HRESULT CWGRatingProvider::GetRatingsAsync(RatingOwnerId owner, IStringList* urls, const wchar_t* requestText,
                                           IRatingCallback* callback, uint64_t context1, uint64_t context2,
                                           RatingRequestId* request)
{
    return Guarded(E_FAIL,
                   [&] { return LookUpLater({owner, context1, context2, callback}, request, urls, requestText); });
}

HRESULT CWGRatingProvider::OnLookupComplete(CLookup* lookup, RatingRequestId request, HRESULT status)
{
    if (!lookup)
        return RefuseArgument(L"look-up");

    // The entry has left the map but lives on in this local, so the requester stays valid while
    // its callback runs without the lock. If a cancellation took the entry first, there is nobody
    // to call.
    const auto entry = TakeRequest(request);
    if (!entry) {
        Trace(Severity::Information, L"Nobody waits for rating request {} any more", request);
        return E_FAIL;
    }
    Trace(Severity::Information, L"Rating request {} is complete: {}", request, Hex(status));
    const PendingRatingRequest& requester = entry.mapped();
    // When the collection cannot be built, DeliverResults returns before it reaches the callback,
    // so the call below is then the requester's only one.
    const HRESULT delivered = Guarded(E_FAIL, [&] { return DeliverResults(*lookup, requester, status); });
    // Without its ratings the requester must still learn that its request is over.
    if (FAILED(delivered))
        requester.callback->OnRatingsComplete(nullptr, delivered, requester.context1, requester.context2);
    return delivered;
}

// The return value tells only whether the collection was built. The look-up's own result goes to
// the callback, and what the callback returns is ignored.
HRESULT CWGRatingProvider::DeliverResults(const CLookup& lookup, const PendingRatingRequest& requester, HRESULT result)
{
    RefPtr<IRatingCollection> ratings;
    if (const HRESULT built = BuildRatingCollection(lookup, ratings.Put()); FAILED(built)) {
        Trace(Severity::Error, L"Cannot build the ratings for owner {}: {}", requester.owner, Hex(built));
        return built;
    }
    requester.callback->OnRatingsComplete(ratings.Get(), result, requester.context1, requester.context2);
    return S_OK;
}

// Gives an empty handle for an id that is not pending.
CWGRatingProvider::PendingRequests::node_type CWGRatingProvider::TakeRequest(RatingRequestId request)
{
    const qzScopedLock lock(m_lookupLock);
    return m_pending.extract(request);
}

HRESULT CWGRatingProvider::CancelRequest(RatingRequestId request, RatingOwnerId owner)
{
    if (owner == kInvalidRatingOwner)
        return RefuseArgument(L"owner");
    // Removing the entry is the whole cancellation: the client is not told, and its completion
    // later finds nobody waiting. S_FALSE means that the request was already answered, cancelled
    // or never known.
    if (!TakeRequest(request))
        return S_FALSE;
    Trace(Severity::Information, L"Owner {} has cancelled rating request {}", owner, request);
    return S_OK;
}

HRESULT CWGRatingProvider::CancelRequestsOf(RatingOwnerId owner)
{
    if (owner == kInvalidRatingOwner)
        return RefuseArgument(L"owner");

    // Declared before the lock and so destroyed after it, which keeps the release of the callbacks
    // outside the lock.
    PendingRequests cancelled;
    const qzScopedLock lock(m_lookupLock);
    for (auto next = m_pending.begin(); next != m_pending.end();) {
        // The step to the next entry comes before the extraction, which would leave the walk
        // without a valid position. With requests 4, 7 and 9 of owners 1, 2 and 1, cancelling for
        // owner 1 takes out 4 and 9 and leaves 7.
        if (const auto entry = next++; entry->second.owner == owner)
            cancelled.insert(m_pending.extract(entry));
    }
    Trace(Severity::Information, L"Owner {} has cancelled {} rating requests", owner, cancelled.size());
    return S_OK;
}

HRESULT CWGRatingProvider::SetOwnerText(RatingOwnerId owner, OwnerText which, const wchar_t* text)
{
    if (owner == kInvalidRatingOwner)
        return RefuseArgument(L"owner");

    return Guarded(E_FAIL, [&] {
        const qzScopedLock lock(m_lookupLock);
        // The member pointer selects which of the owner's texts is set. A null text clears that
        // one but still leaves an entry for the owner, which GetOwnerText tells apart from an
        // unknown owner.
        m_ownerTexts[owner].*which = text ? std::optional<std::wstring>(text) : std::nullopt;
        return S_OK;
    });
}

HRESULT CWGRatingProvider::GetOwnerText(RatingOwnerId owner, OwnerText which, BSTR* text)
{
    if (owner == kInvalidRatingOwner)
        return RefuseArgument(L"owner");

    const qzScopedLock lock(m_lookupLock);
    const auto texts = m_ownerTexts.find(owner);
    // An owner for whom nothing was ever set gives S_FALSE and no write to the output. An owner
    // with an entry but without this text gets a null string.
    if (texts == m_ownerTexts.end())
        return S_FALSE;
    const auto& stored = texts->second.*which;
    return stored ? CopyToBstr(*stored, text) : CopyOut<BSTR>(nullptr, text);
}

HRESULT CWGRatingProvider::SetInstanceText(RatingOwnerId owner, const wchar_t* text)
{
    return SetOwnerText(owner, &OwnerTexts::text, text);
}

HRESULT CWGRatingProvider::GetInstanceText(RatingOwnerId owner, BSTR* text)
{
    return GetOwnerText(owner, &OwnerTexts::text, text);
}

HRESULT CWGRatingProvider::SetInstanceUrl(RatingOwnerId owner, const wchar_t* url)
{
    return SetOwnerText(owner, &OwnerTexts::url, url);
}

HRESULT CWGRatingProvider::GetInstanceUrl(RatingOwnerId owner, BSTR* url)
{
    return GetOwnerText(owner, &OwnerTexts::url, url);
}

// Reads the search configuration alone, so unlike the look-ups it does not ask for a service
// client.
HRESULT CWGRatingProvider::MatchSearchUrl(const wchar_t* url, IAnnotationData** engine)
{
    if (!url || !engine)
        return RefuseArgument(L"URL or place for the engine");
    return Guarded(E_OUTOFMEMORY, [&] { return m_config.MatchSearchUrl(url, engine); });
}

HRESULT CWGRatingProvider::GetSearchEngine(const wchar_t* name, IAnnotationData** engine)
{
    if (!name || !engine)
        return RefuseArgument(L"name or place for the engine");
    return Guarded(E_OUTOFMEMORY, [&] { return m_config.GetSearchEngine(name, engine); });
}

// The output is cleared before anything else can fail, so the caller finds null after a missing
// host name or an exception. A missing host name counts as no match, not as an error.
HRESULT CWGRatingProvider::MatchUrlList(const wchar_t* hostName, BSTR* engineName)
{
    if (!engineName)
        return RefuseArgument(L"place for the name");
    *engineName = nullptr;
    if (!hostName)
        return S_FALSE;
    return Guarded(E_OUTOFMEMORY, [&] { return m_config.MatchUrlList(hostName, engineName); });
}

HRESULT CWGRatingProvider::GetReportServerUrl(BSTR* url)
{
    if (!url)
        return RefuseArgument(L"place for the URL");
    *url = nullptr;
    // The output is already null here, so an exception before the URL is written leaves null with
    // E_OUTOFMEMORY.
    return Guarded(E_OUTOFMEMORY, [&] { return m_config.GetReportServerUrl(url); });
}

} // namespace hexpane
