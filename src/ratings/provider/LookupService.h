#pragma once

#include "ratings/provider/Lookup.h"
#include "ratings/provider/LookupUrl.h"

#include <hexpane/Channels.h>

namespace hexpane {

// The client of the rating service. Requests are sent on the caller's thread. Ratings arrive on the channel's thread,
// which only queues them; they are parsed and delivered on the dispatch worker, with no lock held.
//
// The send lock is taken before the pending lock. The channel's thread takes neither, so the answer that a sender waits
// for is never held up. That thread takes references to the client, so the owner calls Shutdown before it lets go.
class CLookupService final : public CObject<ILookupService> {
public:
    // A service that dies takes its requests with it, and the channel does not say so. They fail after this time.
    static constexpr uint32_t kReplyPatienceMs = 2 * 60 * 1000;

    explicit CLookupService(const Clock& clock = Clock::System()) : m_clock(clock) {}

    static HRESULT CreateInstance(ILookupService** service);

    HRESULT Reserved3() override;
    HRESULT SyncLookup(CLookup* lookup, uint32_t, void*) override;
    HRESULT Lookup(CLookup* lookup, ILookupCallback* callback, RatingRequestId* request, uint32_t) override;
    HRESULT Cancel(RatingRequestId request) override;
    HRESULT Shutdown() override;
    HRESULT QueryValue(const wchar_t* name, BSTR* value) override;

private:
    class CLookupReplySink;
    class CRatingReplyWorkItem;
    class CSweepWorkItem;

    // Queues a sweep about once a second: a service that has died sends nothing that would start one. It holds the
    // client without a reference, and the client's end stops it, so that no thread of ours outlives the client.
    class CSweepClock final : public qzThread {
    public:
        explicit CSweepClock(CLookupService& client) : m_client(client) {}
        ~CSweepClock() { Stop(); }

        void EnsureRunning();
        void Stop();

    private:
        uint32_t Run() override;

        CLookupService& m_client;
        qzEvent m_stop;
    };

    struct PendingLookup {
        RefPtr<CLookupService> client; // stays alive for the reply
        RefPtr<CLookup> lookup;
        RefPtr<ILookupCallback> callback;
        uint32_t startTick;
    };
    using PendingLookups = std::map<RatingRequestId, PendingLookup>;

    void FinalRelease() override;

    RefPtr<IChannel> Connect();
    void Disconnect();
    HRESULT StartLookup(const PendingLookup& entry, RatingRequestId& id);
    static HRESULT SendGetRatings(IChannel& channel, CLookup& lookup, RatingRequestId& id);

    void OnChannelReply(IObjectBase* message);
    void EnsureDispatcher();
    // Throws std::bad_alloc.
    void EnsureSpareItem();
    HRESULT EnsureCache();
    void Dispatch(IVariantArray& message);
    PendingLookups::node_type TakePendingRequest(RatingRequestId id);
    void QueueSweep();
    void FailOverdueRequests();

    const Clock& m_clock;

    qzCriticalSection m_sendLock; // held from before a request is sent until its id is recorded

    qzCriticalSection m_pendingLock;
    PendingLookups m_pending;
    uint32_t m_lastSweepTick = m_clock.TickCount();
    CSweepClock m_sweepClock{*this}; // runs from the first request to the client's end

    qzCriticalSection m_serviceLock;
    RefPtr<IChannel> m_channel;
    RefPtr<CLookupUrl> m_cache = JoinRatingCache();
    RefPtr<qzRefCounted> m_spareItem; // a CRatingReplyWorkItem, for a reply that arrives when no memory is left
    qzWorkerThread m_dispatcher;
};

} // namespace hexpane
