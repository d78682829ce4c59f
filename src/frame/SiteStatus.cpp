#include "frame/SiteStatus.h"

#include "base/diagnostics/Guard.h"
#include "frame/OutParameter.h"

namespace hexpane {

HRESULT CStatusDetailBase::GetId(uint32_t* id)
{
    return CopyOut(m_id, id);
}

bool CStatusDetailBase::IsEqual(IStatusDetail* other)
{
    uint32_t otherId = 0;
    return other == this || (other && SUCCEEDED(other->GetId(&otherId)) && otherId == m_id);
}

HRESULT CSiteStatus::Create(StatusType type, StatusSource source, StatusLevel level, uint8_t flag,
                            IStatusDetail* detail, ISiteStatus** status)
{
    *status = nullptr;
    return Guarded(E_OUTOFMEMORY, [&] {
        *status = MakeObject<CSiteStatus>(type, source, level, flag, detail).Detach();
        return S_OK;
    });
}

CSiteStatus::CSiteStatus(StatusType type, StatusSource source, StatusLevel level, uint8_t flag, IStatusDetail* detail)
    : m_type(type), m_source(source), m_level(level), m_flag(flag), m_detail(detail)
{}

HRESULT CSiteStatus::GetStatusType(StatusType* type)
{
    return CopyOut(m_type, type);
}

HRESULT CSiteStatus::GetSource(StatusSource* source)
{
    return CopyOut(m_source, source);
}

HRESULT CSiteStatus::GetLevel(StatusLevel* level)
{
    return CopyOut(m_level, level);
}

HRESULT CSiteStatus::GetDetail(IStatusDetail** detail)
{
    return CopyOut(m_detail, detail);
}

HRESULT CSiteStatus::GetFlag(uint8_t* flag)
{
    return CopyOut(m_flag, flag);
}

} // namespace hexpane
