#pragma once

#include "frame/ModuleLoader.h"

#include <hexpane/Channels.h>

#include <cstdio>

// What the stand-in services have in common: each prints "ready" when it serves, and ends when its input does.
namespace hexpane::standin {

inline void PrintLine(const std::string& line)
{
    std::puts(line.c_str());
    std::fflush(stdout);
}

inline void ServeUntilEndOfInput()
{
    PrintLine("ready");
    while (std::getchar() != EOF) {
    }
}

// The whole life of a service on a channel; gives the program's exit code.
inline int ServeChannel(const wchar_t* name, IChannelHandler* handler)
{
    RefPtr<IChannelFactory> factory;
    RefPtr<IObjectBase> server;
    HRESULT result = CreateObjectFromRuntime(kChannelLibrary, IChannelFactory::kClassId, factory);
    if (SUCCEEDED(result))
        result = factory->CreateServer(name, handler, server.Put());
    if (FAILED(result)) {
        std::fprintf(stderr, "Cannot serve the channel %ls: 0x%08lX\n", name, result);
        return 1;
    }
    ServeUntilEndOfInput();
    return 0;
}

} // namespace hexpane::standin
