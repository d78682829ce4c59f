#pragma once

#include "frame/ObjectBase.h"
#include "standins/runtime/JoiningThread.h"
#include "standins/runtime/qzIPC/Pipe.h"

#include <hexpane/Channels.h>

namespace hexpane::standin {

// The server's end of a channel, with a thread for each client. It must not be released by its own handler.
class Server final : public CObject<IObjectBase> {
public:
    Server(const wchar_t* name, IChannelHandler* handler) : m_name(name), m_handler(handler) {}
    ~Server() override { SetEvent(m_stop.Get()); }

    // Fails when the channel is served already.
    HRESULT Start();

private:
    void AcceptClients(std::shared_ptr<Pipe> listening);

    const std::wstring m_name;
    const RefPtr<IChannelHandler> m_handler;
    const UniqueHandle m_stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    JoiningThread m_listener;
};

} // namespace hexpane::standin
