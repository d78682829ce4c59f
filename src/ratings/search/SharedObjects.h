#pragma once

#include "base/platform/RefPtr.h"

#include <hexpane/ProductModules.h>

namespace hexpane {

// The product's store of scripts and lists: the host's own if it has a browser helper service, and otherwise one from
// the install folder. A success always comes with the module.
HRESULT GetSharedObjectModule(RefPtr<ISharedObjectModule>& module);

HRESULT CreateSharedObjectModule(RefPtr<ISharedObjectModule>& module);

} // namespace hexpane
