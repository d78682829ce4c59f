/*
 * Sends rating requests over a channel and brings the answers to the callbacks that wait for them.
 * Lookup connects when needed, sends the request and files it in m_pending under the id from the
 * service's immediate answer. The ratings come later through the sink, which queues them; the
 * worker takes the request out of m_pending, lets the look-up parse the message and calls back. A
 * clock queues a sweep that fails requests left unanswered too long. Whoever takes an entry out of
 * m_pending, reply or sweep, is the one to complete it.
 */
#include "ratings/provider/LookupService.h"

#include "base/diagnostics/ErrorEvent.h"
#include "base/diagnostics/Guard.h"
#include "base/diagnostics/SlowCallTimer.h"
#include "base/platform/Errors.h"
#include "frame/ModuleLoader.h"
#include "frame/OutParameter.h"

namespace hexpane {
namespace {

using namespace rating_service;

constexpr uint32_t kSlowSendMs = 100;
constexpr uint32_t kSweepIntervalMs = 1000;

// Both steps are tried, whatever the first one gives, and a failure is only logged.
void CloseChannel(const RefPtr<IChannel>& channel)
{
    const auto control = Query<IChannelControl>(channel);
    if (!control)
        return;
    if (const HRESULT result = control->UnregisterSink(kRatingsSink); FAILED(result))
        Trace(Severity::Warning, L"Cannot unregister the rating sink: {}", Hex(result));
    if (const HRESULT result = control->Close(); FAILED(result))
        Trace(Severity::Warning, L"Cannot close the rating channel: {}", Hex(result));
}

} // namespace

// It does not hold the client, which unregisters it before it goes.
class CLookupService::CLookupReplySink final : public CObject<IChannelSink> {
public:
    explicit CLookupReplySink(CLookupService& client) : m_client(client) {}

    HRESULT OnMessage(IChannel*, const GUID&, IObjectBase* message, void*) override
    {
        // The guard keeps an exception from passing into the channel's code. The channel gets S_OK
        // in any case, so a failure shows in the trace alone.
        Guarded([&] { m_client.OnChannelReply(message); });
        return S_OK;
    }

private:
    CLookupService& m_client;
};

// An idle item holds nothing, so that the client can keep one in reserve without holding itself.
class CLookupService::CRatingReplyWorkItem final : public qzRefCounted {
public:
    void Destroy() override { delete this; }

    void Hold(CLookupService& client, RefPtr<IVariantArray> message)
    {
        // This reference keeps the client alive while the item is queued, so Run can use it even
        // after the owner has let go.
        m_client = &client;
        m_message = std::move(message);
    }

    void Run(HANDLE) override
    {
        // Each step has a guard of its own, so a callback that throws does not stop the sweep or
        // the refill. The reply goes first: its request is then out of m_pending, and the sweep
        // cannot fail it with the answer at hand.
        Guarded([&] { m_client->Dispatch(*m_message); });
        Guarded([&] { m_client->FailOverdueRequests(); });
        Guarded([&] { m_client->EnsureSpareItem(); });
    }

private:
    RefPtr<CLookupService> m_client;
    RefPtr<IVariantArray> m_message;
};

// It holds the client without a reference: the client stops its clock, and stops and empties its worker, before it
// goes. Holding one, the clock could end the client on its own thread, and then wait for itself.
class CLookupService::CSweepWorkItem final : public qzRefCounted {
public:
    explicit CSweepWorkItem(CLookupService& client) : m_client(client) {}

    void Destroy() override { delete this; }
    void Run(HANDLE) override
    {
        Guarded([&] { m_client.FailOverdueRequests(); });
    }

private:
    CLookupService& m_client;
};

HRESULT CLookupService::CreateInstance(ILookupService** service)
{
    return Guarded(E_OUTOFMEMORY, [&] { return CopyOut(MakeObject<CLookupService>(), service); });
}

void CLookupService::FinalRelease()
{
    // The channel goes first: once its sink is unregistered, no new reply can reach the queue that
    // is emptied below.
    Disconnect();
    // Before the worker stops: the clock queues on it.
    m_sweepClock.Stop();
    // This may be the worker's own thread, which the runtime then does not wait for.
    m_dispatcher.Stop();
    // Sweep items still queued refer to this object without a reference, so they must be gone
    // before it is.
    m_dispatcher.DiscardQueue();
    LeaveRatingCache(m_cache.Get());
}

HRESULT CLookupService::Shutdown()
{
    Disconnect();
    // Queued replies have no request to complete any more, and each holds the client.
    m_dispatcher.DiscardQueue();

    // Declared before the lock and so destroyed after it: letting go of the callbacks and look-ups
    // can run their destructors, which should not happen with the pending lock held. The forgotten
    // requests get no callback.
    PendingLookups forgotten;
    const qzScopedLock lock(m_pendingLock);
    forgotten.swap(m_pending);
    return S_OK;
}

HRESULT CLookupService::Reserved3()
{
    return SyncLookup(nullptr, 0, nullptr);
}

HRESULT CLookupService::SyncLookup(CLookup*, uint32_t, void*)
{
    Trace(Severity::Error, L"Ratings cannot be looked up synchronously");
    ReportErrorEvent(E_UNEXPECTED);
    return E_UNEXPECTED;
}

HRESULT CLookupService::Cancel(RatingRequestId request)
{
    Trace(Severity::Information, L"The rating service cannot cancel request {}", request);
    return E_NOTIMPL;
}

HRESULT CLookupService::QueryValue(const wchar_t*, BSTR*)
{
    return E_NOTIMPL;
}

// Null when there is no channel.
RefPtr<IChannel> CLookupService::Connect()
{
    // Held for the whole connection, so that two threads with a first request do not open a
    // channel each.
    const qzScopedLock lock(m_serviceLock);
    if (m_channel)
        return m_channel;

    RefPtr<IChannelFactory> factory;
    const HRESULT result = CreateObjectFromRuntime(kChannelLibrary, IChannelFactory::kClassId, factory);
    // A success without a factory counts as a failure too.
    if (FAILED(result) || !factory) {
        Trace(Severity::Error, L"Cannot load {}: {}", kChannelLibrary, Hex(result));
        ReportErrorEvent(GetLastError());
        return nullptr;
    }

    RefPtr<IChannel> channel;
    if (FAILED(factory->OpenChannel(kChannelName, channel.Put())) || !channel) {
        Trace(Severity::Error, L"Cannot open the channel {}: error {}", kChannelName, GetLastError());
        return nullptr;
    }

    // Making the sink can throw. The guard turns that into a failure code, so it takes the same
    // way out as a registration that fails.
    const HRESULT registered = Guarded(
        E_OUTOFMEMORY, [&] { return channel->RegisterSink(kRatingsSink, MakeObject<CLookupReplySink>(*this).Get()); });
    if (FAILED(registered)) {
        Trace(Severity::Error, L"Cannot register the rating sink: error {}", GetLastError());
        // The half-made channel is closed and not stored, so the next look-up starts again from
        // the factory.
        CloseChannel(channel);
        return nullptr;
    }

    Trace(Severity::Information, L"Connected to the channel {}", kChannelName);
    // Stored only after the sink is registered: a channel found in the member can deliver replies.
    m_channel = channel;
    // This enters the service lock again on the same thread, so that lock must allow it. Without a
    // spare item the connection still works.
    Guarded([&] { EnsureSpareItem(); });
    return channel;
}

void CLookupService::Disconnect()
{
    RefPtr<IChannel> channel;
    {
        const qzScopedLock lock(m_serviceLock);
        // With the member empty, the next Connect opens a new channel instead of using the one
        // being closed.
        channel = std::move(m_channel);
    }
    // This waits for a call of the sink, which needs the lock.
    CloseChannel(channel);
}

HRESULT CLookupService::Lookup(CLookup* lookup, ILookupCallback* callback, RatingRequestId* request, uint32_t)
{
    if (!lookup || !callback || !request) {
        Trace(Severity::Error, L"A look-up needs its URLs, a callback and a place for its id");
        return E_INVALIDARG;
    }

    RatingRequestId id = kNoRatingRequest;
    // The start tick is taken before connecting and sending, so that time counts towards
    // kReplyPatienceMs. On failure the caller's id is left untouched.
    const HRESULT result =
        Guarded(E_OUTOFMEMORY, [&] { return StartLookup({this, lookup, callback, m_clock.TickCount()}, id); });
    if (SUCCEEDED(result))
        *request = id;
    return result;
}

HRESULT CLookupService::StartLookup(const PendingLookup& entry, RatingRequestId& id)
{
    // Comes before the test of NeedsService, so without a channel even a look-up that the cache
    // has answered in full fails.
    const auto channel = Connect();
    if (!channel) {
        Trace(Severity::Error, L"The rating service cannot be reached: error {}", GetLastError());
        return E_FAIL;
    }
    // Nothing is filed here and the id stays kNoRatingRequest, which tells the caller that no
    // callback will follow.
    if (!entry.lookup->NeedsService()) {
        entry.lookup->SetStatus(S_OK);
        return S_OK;
    }

    // Held until the id is in m_pending. The ratings may arrive before Send has returned, and
    // Dispatch then waits for this lock before it gives up on an id.
    const qzScopedLock sending(m_sendLock);
    if (const HRESULT result = SendGetRatings(*channel, *entry.lookup, id); FAILED(result))
        return result;
    if (id == kNoRatingRequest)
        return S_OK;

    const qzScopedLock lock(m_pendingLock);
    // Set before the worker can take the entry, since ParseReply refuses a message whose id
    // differs from this one.
    entry.lookup->SetRequestId(id);
    // On a duplicate id the request already filed keeps its place, and the new one is refused.
    if (!m_pending.try_emplace(id, entry).second) {
        Trace(Severity::Error, L"The rating service has given out the request id {} twice", id);
        return E_UNEXPECTED;
    }
    // The clock is looked at when the first entry comes into an empty map. If it could not start
    // then, the next such moment tries again.
    if (m_pending.size() == 1)
        m_sweepClock.EnsureRunning();
    return S_OK;
}

HRESULT CLookupService::SendGetRatings(IChannel& channel, CLookup& lookup, RatingRequestId& id)
{
    RefPtr<IVariantArray> request;
    if (const HRESULT result = lookup.BuildRequest(request.Put()); FAILED(result)) {
        Trace(Severity::Error, L"Cannot build the rating request: {}", Hex(result));
        return result;
    }

    // Lives to the end of the method, so it spans the send and the reading of the answer.
    const CSlowCallTimer timer(L"Quillo::CMDID_GetRatings", kSlowSendMs);
    RefPtr<IObjectBase> reply;
    // The reply here holds just the id under which the ratings will come later, through the sink.
    const HRESULT result = channel.Send(kGetRatingsCommand, request.Get(), reply.Put());
    if (FAILED(result) || !reply) {
        Trace(Severity::Error, L"Cannot send the rating request: {}, error {}", Hex(result), GetLastError());
        // A missing reply can come with a success code, so the result cannot be returned as it
        // stands.
        return AsFailure(result);
    }

    const auto answer = Query<IVariantArray>(reply);
    if (!answer || !answer->GetUInt32(kRequestId, &id)) {
        Trace(Severity::Error, L"The rating service's answer holds no request id");
        return E_FAIL;
    }
    return result;
}

void CLookupService::OnChannelReply(IObjectBase* message)
{
    // Runs for each message, so a cache or worker that could not be made is tried again with the
    // next one.
    EnsureDispatcher();

    auto ratings = Query<IVariantArray>(message);
    if (!ratings) {
        Trace(Severity::Error, L"A message of the rating service is no array");
        return;
    }
    // A reply dropped here would leave its page waiting until the sweep fails the request.
    RefPtr<CRatingReplyWorkItem> item =
        Guarded(RefPtr<CRatingReplyWorkItem>(), [] { return RefPtr<CRatingReplyWorkItem>(new CRatingReplyWorkItem); });
    // No memory for a new item, so the reserve is used. The worker makes another after it has run
    // an item.
    if (!item) {
        const qzScopedLock lock(m_serviceLock);
        item = static_cast<CRatingReplyWorkItem*>(m_spareItem.Get());
        // Emptied under the same lock, so a second reply cannot get this item and overwrite the
        // message it holds.
        m_spareItem.Reset();
    }
    if (!item) {
        Trace(Severity::Error, L"No memory is left for a message of the rating service");
        return;
    }
    item->Hold(*this, std::move(ratings));
    if (!m_dispatcher.Queue(item.Get()))
        Trace(Severity::Error, L"Cannot queue a message of the rating service");
}

void CLookupService::EnsureSpareItem()
{
    const qzScopedLock lock(m_serviceLock);
    if (!m_spareItem)
        m_spareItem = new CRatingReplyWorkItem;
}

void CLookupService::EnsureDispatcher()
{
    const qzScopedLock lock(m_serviceLock);
    if (const HRESULT result = EnsureCache(); FAILED(result))
        Trace(Severity::Error, L"Cannot create the rating cache: {}", Hex(result));
    else if (!m_dispatcher.IsRunning() && !m_dispatcher.Start())
        Trace(Severity::Error, L"Cannot start the rating worker");
}

HRESULT CLookupService::EnsureCache()
{
    // The member may already hold a cache that another client published, joined when this client
    // was made.
    if (m_cache)
        return S_OK;
    const HRESULT result = CLookupUrl::Create(m_cache.Put());
    if (SUCCEEDED(result))
        PublishRatingCache(m_cache);
    return result;
}

void CLookupService::Dispatch(IVariantArray& message)
{
    RatingRequestId id = kNoRatingRequest;
    if (!message.GetUInt32(kRequestId, &id)) {
        Trace(Severity::Error, L"A message of the rating service holds no request id");
        return;
    }

    // Taking the entry out, rather than finding it, keeps the sweep and Shutdown from it, so a
    // request is called back once at most.
    auto entry = TakePendingRequest(id);
    if (!entry) {
        // The ratings may have overtaken the answer that names their id: let the sender record it first.
        const qzScopedLock sent(m_sendLock);
        // The sender has by now filed its id or failed. An id still unknown was swept, was
        // forgotten by Shutdown or was not filed at all.
        entry = TakePendingRequest(id);
    }
    if (!entry) {
        Trace(Severity::Warning, L"Rating request {} is not pending", id);
        return;
    }

    CLookup& lookup = *entry.mapped().lookup;
    if (const HRESULT result = lookup.ParseReply(&message); FAILED(result))
        Trace(Severity::Error, L"Cannot read the reply to rating request {}: {}", id, Hex(result));
    // Called even when the reply could not be read, or the requester would go on waiting. The
    // entry holds the look-up, the callback and the client until this method returns.
    entry.mapped().callback->OnLookupComplete(&lookup, id, lookup.Status());
}

CLookupService::PendingLookups::node_type CLookupService::TakePendingRequest(RatingRequestId id)
{
    const qzScopedLock lock(m_pendingLock);
    // Gives an empty node for an unknown id.
    return m_pending.extract(id);
}

void CLookupService::CSweepClock::EnsureRunning()
{
    // StartLookup calls this with the pending lock held, so two requests cannot both find the
    // clock at rest and start it.
    if (IsRunning())
        return;
    // Manual reset keeps the event set, so the clock also sees a stop that came while it was
    // queuing a sweep.
    if (!m_stop.IsValid() && !m_stop.Create(qzEvent::ResetMode::Manual)) {
        Trace(Severity::Error, L"Cannot make the stop event of the rating requests' clock: error {}", GetLastError());
        return;
    }
    if (!Create())
        Trace(Severity::Error, L"Cannot start the rating requests' clock: error {}", GetLastError());
}

// Only the client's end stops the clock, so no request can start it again meanwhile.
void CLookupService::CSweepClock::Stop()
{
    // The event is made before the thread, so without one there is no thread to wait for.
    if (!m_stop.IsValid())
        return;
    m_stop.Set();
    WaitForExit();
}

uint32_t CLookupService::CSweepClock::Run()
{
    // The wait is both the interval and the stop signal: a timeout means another sweep is due, and
    // a set event ends the loop at once.
    while (WaitForSingleObject(m_stop.Handle(), kSweepIntervalMs) == WAIT_TIMEOUT)
        Guarded([&] { m_client.QueueSweep(); });
    return 0;
}

// On the clock's thread. The sweep runs on the worker, like every other answer.
void CLookupService::QueueSweep()
{
    {
        const qzScopedLock lock(m_pendingLock);
        if (m_pending.empty())
            return;
    }
    const RefPtr<qzRefCounted> item(new CSweepWorkItem(*this));
    {
        const qzScopedLock lock(m_serviceLock);
        // A service that has not replied yet has given no cause to start the worker, so the sweep
        // has to do it.
        if (!m_dispatcher.IsRunning() && !m_dispatcher.Start())
            Trace(Severity::Error, L"Cannot start the rating worker");
    }
    m_dispatcher.Queue(item.Get());
}

void CLookupService::FailOverdueRequests()
{
    PendingLookups overdue;
    {
        const qzScopedLock lock(m_pendingLock);
        const uint32_t now = m_clock.TickCount();
        // Replies and the clock both lead here, and this limits the walk to one per interval. The
        // unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 5 it is
        // 21.
        if (now - m_lastSweepTick < kSweepIntervalMs)
            return;
        m_lastSweepTick = now;
        for (auto next = m_pending.begin(); next != m_pending.end();) {
            // The iterator moves on before its entry is taken out, which would invalidate it. An
            // age of exactly 120000 ms is still in time; 120001 is overdue.
            if (const auto entry = next++; now - entry->second.startTick > kReplyPatienceMs)
                overdue.insert(m_pending.extract(entry));
        }
    }

    // Runs with the pending lock released, so a callback may start a new look-up.
    for (const auto& [id, entry] : overdue) {
        Trace(Severity::Warning, L"Rating request {} has not been answered", id);
        entry.callback->OnLookupComplete(entry.lookup.Get(), id, E_FAIL);
    }
}

} // namespace hexpane
