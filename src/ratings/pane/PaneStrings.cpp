#include "ratings/pane/PaneStrings.h"

#include "base/platform/Module.h"

namespace hexpane {

std::wstring_view LoadPaneString(HMODULE resources, PaneString id)
{
    if (id == PaneString::None)
        return {};
    for (const HMODULE module : {resources, ThisModule()}) {
        if (!module)
            continue;
        if (const auto text = FindResourceString(module, static_cast<unsigned>(id)); !text.empty())
            return text;
    }
    return {};
}

} // namespace hexpane
