#pragma once

#include "frame/ObjectBase.h"
#include "frame/OutParameter.h"

#include <hexpane/SiteStatus.h>

namespace hexpane {

// The base of the status details that come from a rating. Their ids say too little to compare them by, so each is equal
// only to itself.
template <class Interface>
class CRatingDetail : public CObject<Interface> {
public:
    HRESULT GetId(uint32_t* id) override { return CopyOut(m_id, id); }
    bool IsEqual(IStatusDetail* other) override { return other == this; }
    void Destroy() override { delete this; }

protected:
    explicit CRatingDetail(uint32_t id = 0) : m_id(id) {}

    void* FindInterface(const GUID& iid) override
    {
        return iid == IStatusDetail::kIid ? static_cast<IStatusDetail*>(this) : CObject<Interface>::FindInterface(iid);
    }

private:
    const uint32_t m_id;
};

} // namespace hexpane
