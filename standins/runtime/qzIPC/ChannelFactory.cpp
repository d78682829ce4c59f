#include "standins/runtime/StandInLibrary.h"
#include "standins/runtime/qzIPC/Channel.h"
#include "standins/runtime/qzIPC/Server.h"

namespace hexpane::standin {
namespace {

class ChannelFactory final : public CObject<IChannelFactory> {
public:
    HRESULT CreateServer(const wchar_t* name, IChannelHandler* handler, IObjectBase** server) override
    {
        return name && handler ? Make(&Server::Start, server, name, handler) : kBadArgument;
    }

    HRESULT OpenChannel(const wchar_t* name, IChannel** channel) override
    {
        return name ? Make(&Channel::Connect, channel, name) : kBadArgument;
    }

private:
    template <class End, class Interface, class... Arguments>
    static HRESULT Make(HRESULT (End::*start)(), Interface** out, Arguments... arguments)
    {
        *out = nullptr;
        return Guarded(kOutOfMemory, [&] {
            RefPtr<End> made = MakeObject<End>(arguments...);
            const HRESULT result = (*made.*start)();
            if (SUCCEEDED(result))
                *out = made.Detach();
            return result;
        });
    }
};

} // namespace

extern "C" HRESULT GetFactory(const GUID* classId, IObjectFactory** factory)
{
    return GetFactoryOf<ChannelFactory>(classId, factory);
}

} // namespace hexpane::standin
