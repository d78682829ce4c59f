#include "frame/UserCommandChannel.h"

#include "base/diagnostics/SlowCallTimer.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/User.h"

#include <hexpane/Channels.h>
#include <hexpane/Runtime.h>
#include <hexpane/UserCommands.h>

namespace hexpane {

HRESULT BuildUserCommandChannelName(std::wstring& name)
{
    const std::optional<std::wstring> sid = CurrentUserSid();
    if (!sid || !qzFormatString(name, L"%s_%s", kUserCommandChannel, sid->c_str())) {
        Trace(Severity::Error, L"Cannot name the user's command channel: error {}", GetLastError());
        return E_FAIL;
    }
    Trace(Severity::Verbose, L"The user's command channel is {}", name);
    return S_OK;
}

HRESULT CreateIpcObject(const wchar_t* channelName, IObjectBase* request, ChannelReply& reply)
{
    if (!channelName) {
        Trace(Severity::Error, L"No channel name");
        return E_INVALIDARG;
    }
    Trace(Severity::Information, L"Sending a command on {}", channelName);

    RefPtr<IChannelFactory> factory;
    HRESULT result = reply.library.LoadIpcLibrary();
    if (SUCCEEDED(result))
        result = reply.library.CreateObject(IChannelFactory::kClassId, IChannelFactory::kIid, factory.PutVoid());
    if (FAILED(result) || !factory) {
        Trace(Severity::Error, L"Cannot create the channel factory: {}", Hex(result));
        return E_FAIL;
    }

    RefPtr<IChannel> channel;
    result = factory->OpenChannel(channelName, channel.Put());
    if (FAILED(result) || !channel) {
        Trace(Severity::Error, L"Cannot open the channel {}: {}", channelName, Hex(result));
        return result;
    }

    {
        const CSlowCallTimer timer(kUserCommandId);
        result = channel->Send(kUserCommandId, request, reply.object.Put());
    }
    if (FAILED(result))
        Trace(Severity::Error, L"Cannot send the command: {}", Hex(result));
    return result;
}

} // namespace hexpane
