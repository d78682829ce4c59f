#include "standins/runtime/qzIPC/Server.h"

#include <list>

namespace hexpane::standin {
namespace {

// Does not keep the pipe open: a client must notice when its server has gone.
class Peer final : public CObject<IChannelPeer> {
public:
    explicit Peer(const std::shared_ptr<Pipe>& pipe) : m_pipe(pipe) {}

    HRESULT Post(const GUID& sinkId, IObjectBase* message) override
    {
        return Guarded(kOutOfMemory, [&] {
            const std::shared_ptr<Pipe> pipe = m_pipe.lock();
            return pipe && pipe->Write({Frame::Kind::Message, sinkId, S_OK, message})
                       ? kOk
                       : ResultFromError(ERROR_BROKEN_PIPE);
        });
    }

private:
    const std::weak_ptr<Pipe> m_pipe;
};

class Client {
public:
    Client(std::shared_ptr<Pipe> pipe, IChannelHandler& handler) : m_pipe(pipe)
    {
        m_thread.Start([pipe = std::move(pipe), &handler] { Serve(pipe, handler); });
    }

    ~Client()
    {
        if (const std::shared_ptr<Pipe> pipe = m_pipe.lock())
            pipe->Close();
    }

    bool HasGone() const { return m_thread.HasEnded(); }

private:
    static void Serve(const std::shared_ptr<Pipe>& pipe, IChannelHandler& handler)
    {
        const RefPtr<Peer> peer = MakeObject<Peer>(pipe);
        for (std::optional<Frame> command; (command = pipe->Read()) && command->kind == Frame::Kind::Command;) {
            Frame reply{Frame::Kind::Reply, command->id, S_OK, nullptr};
            reply.result = handler.OnCommand(peer.Get(), command->id, command->item.Get(), reply.item.Put());
            pipe->Write(reply);
        }
    }

    const std::weak_ptr<Pipe> m_pipe;
    JoiningThread m_thread;
};

} // namespace

HRESULT Server::Start()
{
    std::shared_ptr<Pipe> first = Pipe::Listen(m_name, true);
    if (!first)
        return LastErrorAsFailure();
    m_listener.Start([this, first = std::move(first)]() mutable { AcceptClients(std::move(first)); });
    return kOk;
}

void Server::AcceptClients(std::shared_ptr<Pipe> listening)
{
    std::list<Client> clients;
    while (listening && WaitForSingleObject(m_stop.Get(), 0) == WAIT_TIMEOUT) {
        const bool connected = listening->Accept(m_stop.Get());
        // The next instance comes before this one can go, so that the name never disappears.
        std::shared_ptr<Pipe> accepted = std::exchange(listening, Pipe::Listen(m_name, false));
        clients.remove_if([](const Client& client) { return client.HasGone(); });
        if (connected)
            clients.emplace_back(std::move(accepted), *m_handler);
    }
}

} // namespace hexpane::standin
