#include "base/platform/Handles.h"
#include "frame/ObjectBase.h"
#include "standins/runtime/qzL120U/NoThrow.h"

#include <hexpane/RuntimeExports.h>

namespace hexpane {
namespace {

// A library that has given an object stays loaded for good, which is the simplest way to outlast its objects.
class ModuleLoader final : public CObject<IModuleLoader> {
public:
    HRESULT OnObjectDestroyed(HMODULE) override { return kOk; }
    HRESULT OnObjectAttached(HMODULE) override { return kOk; }

    HRESULT CreateObject(const wchar_t* path, const GUID& classId, const GUID& iid, uint32_t, void** object) override
    {
        if (!path || !object)
            return kBadArgument;
        *object = nullptr;

        const UniqueModule library(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        if (!library)
            return kLibraryNotFound;
        const auto getFactory = FindExport<GetFactoryFunction>(library.Get(), "GetFactory");
        if (!getFactory)
            return kExportMissing;

        HMODULE pinned = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<const wchar_t*>(getFactory), &pinned);

        RefPtr<IObjectFactory> factory;
        const HRESULT result = getFactory(&classId, factory.Put());
        return FAILED(result) ? result : factory->CreateInstance(iid, object);
    }
};

} // namespace

IModuleLoader* qzCreateModuleLoader()
{
    return standin::NoThrow([] { return MakeObject<ModuleLoader>().Detach(); });
}

} // namespace hexpane
