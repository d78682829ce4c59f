#include "standins/runtime/qzIPC/Channel.h"

#include "base/platform/Guid.h"
#include "base/platform/ScopeExit.h"

#include <map>
#include <mutex>

namespace hexpane::standin {

// The receiving thread shares these two and does not hold the channel, since a sink may release that.
struct Channel::Sinks {
    void Deliver(IChannel* channel, const Frame& message)
    {
        const std::scoped_lock held(lock);
        if (const auto found = byId.find(GuidToString(message.id)); found != byId.end())
            RefPtr(found->second)->OnMessage(channel, message.id, message.item.Get(), nullptr);
    }

    CriticalSection lock;
    std::map<std::wstring, RefPtr<IChannelSink>> byId;
};

struct Channel::Connection {
    void Receive(IChannel* channel, Sinks& sinks)
    {
        const ScopeExit close([&] { pipe->Close(); });
        while (std::optional<Frame> frame = pipe->Read()) {
            if (frame->kind == Frame::Kind::Message) {
                sinks.Deliver(channel, *frame);
            } else if (frame->kind == Frame::Kind::Reply && awaitingReply.exchange(false)) {
                reply = std::move(*frame);
                SetEvent(replied.Get());
            } else {
                return;
            }
        }
    }

    std::shared_ptr<Pipe> pipe;
    JoiningThread receiver;
    const UniqueHandle replied{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    std::atomic<bool> awaitingReply{false};
    Frame reply;
};

Channel::Channel(const wchar_t* name) : m_name(name), m_sinks(std::make_shared<Sinks>()) {}

HRESULT Channel::Connect()
{
    if (const std::shared_ptr<Connection> old = CurrentConnection()) {
        if (!old->pipe->IsClosed())
            return kOk;
        old->receiver.Join();
    }

    const auto connection = std::make_shared<Connection>();
    connection->pipe = Pipe::Connect(m_name);
    const std::scoped_lock lock(m_lock);
    if (!connection->pipe || m_closed)
        return ResultFromError(ERROR_PIPE_NOT_CONNECTED);
    connection->receiver.Start([this, connection, sinks = m_sinks] { connection->Receive(this, *sinks); });
    m_connection = connection;
    return kOk;
}

HRESULT Channel::Send(const GUID& commandId, IObjectBase* request, IObjectBase** reply)
{
    if (!reply)
        return kBadArgument;
    *reply = nullptr;

    return Guarded(kOutOfMemory, [&] {
        const std::scoped_lock sending(m_sendLock);
        std::shared_ptr<Connection> connection;
        // The server may have gone and come back so lately that only the write notices.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (const HRESULT connected = Connect(); FAILED(connected))
                return connected;
            connection = CurrentConnection();
            connection->awaitingReply = true;
            if (connection->pipe->Write({Frame::Kind::Command, commandId, S_OK, request}))
                break;
        }

        const HANDLE events[] = {connection->replied.Get(), connection->pipe->ClosedEvent()};
        if (WaitForMultipleObjects(2, events, FALSE, Pipe::kPatience) != WAIT_OBJECT_0) {
            connection->pipe->Close();
            return ResultFromError(ERROR_BROKEN_PIPE);
        }
        *reply = connection->reply.item.Detach();
        return connection->reply.result;
    });
}

HRESULT Channel::RegisterSink(const GUID& sinkId, IChannelSink* sink)
{
    if (!sink)
        return kBadArgument;
    return Guarded(kOutOfMemory, [&] {
        const std::scoped_lock lock(m_sinks->lock);
        m_sinks->byId[GuidToString(sinkId)] = sink;
        return kOk;
    });
}

HRESULT Channel::UnregisterSink(const GUID& sinkId)
{
    return Guarded(kOutOfMemory, [&] {
        const std::scoped_lock lock(m_sinks->lock);
        return m_sinks->byId.erase(GuidToString(sinkId)) ? kOk : kBadArgument;
    });
}

HRESULT Channel::Close()
{
    {
        const std::scoped_lock lock(m_lock);
        m_closed = true;
    }
    if (const std::shared_ptr<Connection> connection = CurrentConnection()) {
        connection->pipe->Close();
        connection->receiver.Join();
    }
    return kOk;
}

std::shared_ptr<Channel::Connection> Channel::CurrentConnection()
{
    const std::scoped_lock lock(m_lock);
    return m_connection;
}

} // namespace hexpane::standin
