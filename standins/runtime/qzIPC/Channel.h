#pragma once

#include "frame/ObjectBase.h"
#include "standins/runtime/JoiningThread.h"
#include "standins/runtime/qzIPC/Pipe.h"

#include <hexpane/Channels.h>

namespace hexpane::standin {

// The client's end of a channel.
class Channel final : public CObject<IChannel, IChannelControl> {
public:
    explicit Channel(const wchar_t* name);

    // Connects unless it is connected.
    HRESULT Connect();

    HRESULT Send(const GUID& commandId, IObjectBase* request, IObjectBase** reply) override;
    HRESULT RegisterSink(const GUID& sinkId, IChannelSink* sink) override;
    HRESULT UnregisterSink(const GUID& sinkId) override;
    HRESULT Close() override;

private:
    struct Sinks;
    struct Connection;

    void FinalRelease() override { Close(); }
    std::shared_ptr<Connection> CurrentConnection();

    const std::wstring m_name;
    const std::shared_ptr<Sinks> m_sinks;
    CriticalSection m_sendLock; // one command at a time; taken before m_lock
    CriticalSection m_lock;
    std::shared_ptr<Connection> m_connection;
    bool m_closed = false;
};

} // namespace hexpane::standin
