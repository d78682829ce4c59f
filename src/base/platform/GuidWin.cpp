#include "base/platform/Guid.h"

#include <cwchar>
#include <iterator>

namespace hexpane {

std::wstring GuidToString(const GUID& guid)
{
    const auto& last = guid.Data4;
    wchar_t text[39];
    std::swprintf(text, std::size(text), L"{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, last[0], last[1], last[2], last[3],
                  last[4], last[5], last[6], last[7]);
    return text;
}

} // namespace hexpane
