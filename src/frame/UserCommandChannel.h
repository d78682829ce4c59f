#pragma once

#include "frame/FactoryModule.h"

#include <string>

namespace hexpane {

// The channel of the user whom the thread impersonates, or else of the process's user. May throw std::bad_alloc.
HRESULT BuildUserCommandChannelName(std::wstring& name);

// A reply, with the library that may hold its code. Interfaces asked of the object must be released before this goes.
struct ChannelReply {
    CIpcLibraryModule library;
    RefPtr<IObjectBase> object;
};

// Opens a channel, sends one user command and waits for the reply.
HRESULT CreateIpcObject(const wchar_t* channelName, IObjectBase* request, ChannelReply& reply);

} // namespace hexpane
