#include "ratings/instance/EventReading.h"

#include "base/diagnostics/Trace.h"
#include "base/text/Url.h"

namespace hexpane {

std::optional<bool> ReadTopLevelFlag(IFrameEventBase& event)
{
    uint8_t topLevel = 0;
    if (const HRESULT result = event.IsTopLevel(&topLevel); FAILED(result)) {
        Trace(Severity::Error, L"Cannot tell whether the event is top-level: {}", Hex(result));
        return std::nullopt;
    }
    return topLevel != 0;
}

std::optional<FrameKey> ReadFrameKey(IFrameEventBase& event)
{
    FrameKey frame = 0;
    if (const HRESULT result = event.GetFrameKey(&frame); FAILED(result)) {
        Trace(Severity::Error, L"Cannot read the event's frame: {}", Hex(result));
        return std::nullopt;
    }
    return frame;
}

std::optional<Bstr> ReadUrl(IUrlEventBase& event)
{
    Bstr url;
    if (const HRESULT result = event.GetURL(url.Put()); FAILED(result) || url.IsNull()) {
        Trace(Severity::Error, L"Cannot read the event's URL: {}", Hex(result));
        return std::nullopt;
    }
    return url;
}

std::optional<std::wstring> GetUrlHostName(const wchar_t* url)
{
    CUrl parts;
    if (!SafeCrackUrl(parts, url, CrackDepth::Host) ||
        (parts.GetScheme() != UrlScheme::Http && parts.GetScheme() != UrlScheme::Https))
        return std::nullopt;
    return UnescapeUrl(parts.GetHostName(), kMaxHostLength + 1).value_or(parts.GetHostName());
}

} // namespace hexpane
