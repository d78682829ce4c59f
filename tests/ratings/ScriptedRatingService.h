/*
 * Serves the rating channel from inside the test. The handler records each rating request with the
 * peer that sent it and returns the responder's immediate answer; the test sends the ratings
 * later, over that peer. The handler's monitor guards what the server's thread and the test's
 * thread share.
 */
#pragma once

#include "frame/ModuleLoader.h"
#include "frame/ObjectBase.h"
#include "standins/host/core/Monitor.h"
#include "standins/services/ratings/SiteRating.h"

#include <hexpane/Channels.h>

#include <functional>
#include <mutex>
#include <stdexcept>

namespace hexpane::test {

// The rating service in the test's own process, on the real channel. It gives out the ids 1, 2, 3 ... and sends ratings
// only when it is told to.
class ScriptedRatingService {
public:
    using Texts = std::vector<std::wstring>;
    // Runs on the server's thread, and gives the immediate answer.
    using Responder = std::function<RefPtr<IObjectBase>(uint32_t id)>;

    // The handler has to exist before the server, which may call it as soon as it is created.
    // Without a channel no test could go on, so failure throws.
    explicit ScriptedRatingService(Responder responder = standin::MakeAnswer)
        : m_handler(MakeObject<Handler>(std::move(responder)))
    {
        RefPtr<IChannelFactory> factory;
        if (FAILED(CreateObjectFromRuntime(kChannelLibrary, IChannelFactory::kClassId, factory)) ||
            FAILED(factory->CreateServer(rating_service::kChannelName, m_handler.Get(), m_server.Put())))
            throw std::runtime_error("cannot serve the rating channel");
    }

    std::vector<Texts> Requests() const
    {
        const std::scoped_lock lock(m_handler->monitor);
        return m_handler->requests;
    }

    // To the client that asked last.
    void Post(const RefPtr<IObjectBase>& message) const
    {
        std::unique_lock lock(m_handler->monitor);
        // Needs a request to have come in already, as there is no peer before that. The copy holds
        // its own reference, so the call can be made without the lock and a new request can come
        // in meanwhile.
        const auto peer = m_handler->lastPeer;
        lock.unlock();
        peer->Post(rating_service::kRatingsSink, message.Get());
    }

    void Rate(uint32_t id, const std::vector<standin::SiteRating>& ratings, HRESULT status = S_OK) const
    {
        Post(standin::MakeRatingsMessage(id, ratings, status));
    }

    // The number of requests is also the id of the latest: after three requests this rates id 3.
    void RateLast(const standin::SiteRating& rating) const { Rate(static_cast<uint32_t>(Requests().size()), {rating}); }

private:
    struct Handler final : CObject<IChannelHandler> {
        explicit Handler(Responder answer) : responder(std::move(answer)) {}

        HRESULT OnCommand(IChannelPeer* peer, const GUID& command, IObjectBase* request, IObjectBase** reply) override
        {
            // Another command is refused before anything is recorded, so it uses up no id.
            if (command != rating_service::kGetRatingsCommand)
                return E_INVALIDARG;
            std::unique_lock lock(monitor);
            lastPeer = peer;
            requests.push_back(standin::ReadRequest(request));
            const auto id = static_cast<uint32_t>(requests.size());
            // The responder runs unlocked and may therefore call Requests or Post, which take the
            // same monitor.
            lock.unlock();
            *reply = responder(id).Detach();
            return S_OK;
        }

        const Responder responder;
        standin::Monitor monitor;
        RefPtr<IChannelPeer> lastPeer;
        std::vector<Texts> requests;
    };

    RefPtr<Handler> m_handler;
    RefPtr<IObjectBase> m_server;
};

} // namespace hexpane::test
