/*
 * Picks the source of the shared-object module anew on each call and caches nothing.
 */
#include "ratings/search/SharedObjects.h"

#include "base/platform/Errors.h"
#include "frame/HostAccess.h"
#include "frame/ModuleLoader.h"

#include <hexpane/Browser.h>

namespace hexpane {

HRESULT GetSharedObjectModule(RefPtr<ISharedObjectModule>& module)
{
    RefPtr<IBrowserHelperService> helper;
    QueryBrowserHelperService(helper, ProcessHost());
    const HRESULT result = helper ? helper->GetSharedObjectModule(module.Put()) : CreateSharedObjectModule(module);
    // ReadScriptFile uses the module without a null check, so a success without one must not get
    // out. A helper service that fails is not replaced by the product's module.
    return SUCCEEDED(result) && module ? S_OK : AsFailure(result);
}

HRESULT CreateSharedObjectModule(RefPtr<ISharedObjectModule>& module)
{
    return CreateObjectFromProduct(kSharedObjectModuleName, kSharedObjectModuleId, module);
}

} // namespace hexpane
