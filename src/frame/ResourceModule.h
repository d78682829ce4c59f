#pragma once

#include "base/platform/CriticalSection.h"
#include "base/platform/Handles.h"

#include <windows.h>

#include <string_view>
#include <vector>

namespace hexpane {

// Loads, as a data file, the branding module that the install folder's "stdres.dat" names.
// The caller owns the handle; null on failure.
HMODULE LoadResourceModule();

// The modules in which this module looks for its resource texts: this module, then those entered here. The process's
// list enters the branding module when it is first used, so texts that only the branding module has are found even
// where a caller has no module of its own to offer.
class ResourceModules {
public:
    static ResourceModules& Instance();

    // Enters the branding module, when it can be loaded.
    ResourceModules();

    // After the modules entered before; the list keeps it loaded for its own life.
    void Add(UniqueModule module);

    // In the current module first, when there is one, then in each of the list's. The view lives as long as the list;
    // it is empty when no module has the text.
    std::wstring_view FindString(HMODULE current, unsigned id);

private:
    CriticalSection m_lock;
    std::vector<UniqueModule> m_entered;
};

} // namespace hexpane
