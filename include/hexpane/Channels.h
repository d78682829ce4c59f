#pragma once

#include <hexpane/ObjectModel.h>

// qzIPC.dll: named channels between the processes of one user. A request, a reply or a message is null, a text item or
// a variant array (Variants.h).
namespace hexpane {

inline constexpr wchar_t kChannelLibrary[] = L"qzIPC.dll";

struct IChannel;

struct IChannelSink : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{A0AA42A0-DC12-40F2-B3C3-A15013C20569}");

    // Comes on the channel's receiving thread, which delivers nothing else, not even a reply, until it returns.
    virtual HRESULT OnMessage(IChannel* channel, const GUID& sinkId, IObjectBase* message, void* reserved) = 0; // 3
};

// The client's end. When its server has gone, the next Send connects again.
struct IChannel : IObjectBase {
    virtual HRESULT Send(const GUID& commandId, IObjectBase* request,
                         IObjectBase** reply) = 0;                            // 3: waits for the reply
    virtual HRESULT RegisterSink(const GUID& sinkId, IChannelSink* sink) = 0; // 4: holds the sink
};

// Asked of a channel.
struct IChannelControl : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{8502EF7B-80DF-4B5B-8691-807B94F732E0}");

    virtual HRESULT UnregisterSink(const GUID& sinkId) = 0; // 3: waits for a call of the sink that is under way
    virtual HRESULT Close() = 0;                            // 4
};

// A client, as its server sees it. It may be kept, and used on any thread.
struct IChannelPeer : IObjectBase {
    virtual HRESULT Post(const GUID& sinkId, IObjectBase* message) = 0; // 3
};

struct IChannelHandler : IObjectBase {
    // Comes on one thread for each client. The result and the reply are what the client's Send gives.
    virtual HRESULT OnCommand(IChannelPeer* peer, const GUID& commandId, IObjectBase* request,
                              IObjectBase** reply) = 0; // 3
};

struct IChannelFactory : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{DD607EDE-E669-44B3-9A23-D0EAB41A2F57}");
    static constexpr GUID kClassId = kIid;

    // Serves the channel until the server object is released.
    virtual HRESULT CreateServer(const wchar_t* name, IChannelHandler* handler, IObjectBase** server) = 0; // 3
    virtual void Reserved4() {}
    virtual HRESULT OpenChannel(const wchar_t* name, IChannel** channel) = 0; // 5: fails when nobody serves it
};

} // namespace hexpane
