#include "standins/runtime/StandInLibrary.h"

#include <hexpane/ProductModules.h>

namespace hexpane::standin {
namespace {

class PasswordModule final : public CObject<IPasswordModule> {
public:
    static constexpr GUID kClassId = IPasswordModule::kIid;

    // There is no store behind this stand-in. It counts as set up while this variable exists.
    bool IsStoreReady() override { return GetEnvironmentVariableW(L"HEXPANE_PASSWORD_STORE", nullptr, 0) != 0; }
};

} // namespace

extern "C" HRESULT GetFactory(const GUID* classId, IObjectFactory** factory)
{
    return GetFactoryOf<PasswordModule>(classId, factory);
}

} // namespace hexpane::standin
