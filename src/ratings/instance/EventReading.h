#pragma once

#include "base/platform/Bstr.h"

#include <hexpane/BrowserEvents.h>

#include <optional>
#include <string>

// What the rating instance wants to know of an event. Each gives nothing, after a trace, when the event does not say.
namespace hexpane {

std::optional<bool> ReadTopLevelFlag(IFrameEventBase& event);
std::optional<FrameKey> ReadFrameKey(IFrameEventBase& event);
std::optional<Bstr> ReadUrl(IUrlEventBase& event);

// The unescaped host name of an http or https URL; nothing for any other.
std::optional<std::wstring> GetUrlHostName(const wchar_t* url);

} // namespace hexpane
