#pragma once

#include "base/diagnostics/Guard.h"
#include "frame/ObjectBase.h"

#include <memory>

namespace hexpane {

// The class factory of one class.
template <class Object>
class CObjectFactory final : public CObject<IObjectFactory> {
public:
    // What a GetFactory export does once it has recognised the object id.
    static HRESULT Create(IObjectFactory** factory)
    {
        return Guarded(kOutOfMemory, [&] {
            *factory = MakeObject<CObjectFactory>().Detach();
            return kOk;
        });
    }

    HRESULT CreateInstance(const GUID& iid, void** object) override
    {
        return CreateOwnedInstance(iid, object, nullptr);
    }

    HRESULT CreateOwnedInstance(const GUID& iid, void** object, IObjectOwner* owner) override
    {
        if (!object)
            return kBadArgument;
        *object = nullptr;

        return Guarded(OnException{kOutOfMemory, E_FAIL}, [&] {
            // Until it is whole the object is destroyed directly, without its FinalRelease.
            auto made = std::make_unique<Object>();
            void* asked = nullptr;
            HRESULT result = made->QueryInterface(iid, &asked);
            if (SUCCEEDED(result))
                result = made->FinalConstruct();
            if (FAILED(result))
                return result;

            made.release()->SetOwner(owner);
            *object = asked;
            return result;
        });
    }

private:
    void* FindInterface(const GUID& iid) override { return CObject::FindInterface(iid == kAlternateIid ? kIid : iid); }
};

} // namespace hexpane
