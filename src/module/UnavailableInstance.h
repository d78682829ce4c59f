#pragma once

#include "frame/SubscriberBase.h"

namespace hexpane {

// The instance of a plug-in whose component is not built yet.
class UnavailableInstance final : public CSubscriberBase<> {
public:
    HRESULT Initialize(InstanceId) override { return E_NOTIMPL; }
    HRESULT Uninitialize() override { return E_NOTIMPL; }
};

} // namespace hexpane
