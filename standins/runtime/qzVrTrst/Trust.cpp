// Nothing here is signed, so this checker trusts a file for being an executable image, and for nothing more.

#include "base/platform/Handles.h"
#include "standins/runtime/StandInLibrary.h"

#include <hexpane/Trust.h>

namespace hexpane::standin {
namespace {

class Trust final : public CObject<ITrustObject, ITrustChecker> {
public:
    uint32_t Enable(bool enable) override
    {
        m_enabled = enable;
        return kReady;
    }

    uint32_t Prepare(bool) override { return kReady; }

    uint32_t CheckFile(const wchar_t* path, uint32_t) override
    {
        constexpr uint32_t kAccepted = 0;
        const UniqueHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        const UniqueHandle image(
            file ? CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY | SEC_IMAGE, 0, 0, nullptr) : nullptr);
        return image || !m_enabled ? kAccepted : kRefused;
    }

private:
    bool m_enabled = false;
};

} // namespace

extern "C" HRESULT GetFactory(const GUID* classId, IObjectFactory** factory)
{
    return GetFactoryOf<Trust>(classId, factory);
}

} // namespace hexpane::standin
