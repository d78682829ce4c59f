#include "ratings/pane/PaneStrings.h"

#include "frame/ResourceModule.h"

namespace hexpane {

std::wstring_view LoadPaneString(HMODULE resources, PaneString id)
{
    if (id == PaneString::None)
        return {};
    return ResourceModules::Instance().FindString(resources, static_cast<unsigned>(id));
}

} // namespace hexpane
