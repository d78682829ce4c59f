#pragma once

#include "base/diagnostics/Guard.h"
#include "frame/ObjectBase.h"

namespace hexpane {

// Gives plain data a reference count, so that a request can keep what it took while newer data is published.
// It answers to no interface id, not even the base one.
template <class Holder, class Data>
class DataHolder : public Data, public CObject<IObjectBase> {
public:
    // An empty object with its first reference.
    static HRESULT CreateInstance(Holder** holder)
    {
        if (!holder)
            return E_POINTER;
        *holder = Guarded(nullptr, [] { return MakeObject<Holder>().Detach(); });
        return *holder ? S_OK : E_OUTOFMEMORY;
    }

private:
    friend Holder;
    DataHolder() = default;

    void* FindInterface(const GUID&) override { return nullptr; }
};

} // namespace hexpane
