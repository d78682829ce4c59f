#pragma once

#include "frame/ObjectBase.h"

#include <hexpane/SiteStatus.h>

namespace hexpane {

// What every detail of a site status has: an id, by which details are compared.
class CStatusDetailBase : public IStatusDetail {
public:
    HRESULT GetId(uint32_t* id) override;
    bool IsEqual(IStatusDetail* other) override;

protected:
    ~CStatusDetailBase() = default;

    // Set by the constructor of the derived class.
    uint32_t m_id = 0;
};

// A detail that is nothing but its id.
class CStatusDetail final : public CObject<CStatusDetailBase> {
public:
    explicit CStatusDetail(uint32_t id) { m_id = id; }
};

class CSiteStatus final : public CObject<ISiteStatus> {
public:
    // The detail may be null. S_OK, or E_OUTOFMEMORY and no record.
    static HRESULT Create(StatusType type, StatusSource source, StatusLevel level, uint8_t flag, IStatusDetail* detail,
                          ISiteStatus** status);

    CSiteStatus(StatusType type, StatusSource source, StatusLevel level, uint8_t flag, IStatusDetail* detail);

    HRESULT GetStatusType(StatusType* type) override;
    HRESULT GetSource(StatusSource* source) override;
    HRESULT GetLevel(StatusLevel* level) override;
    HRESULT GetDetail(IStatusDetail** detail) override;
    HRESULT GetFlag(uint8_t* flag) override;

private:
    const StatusType m_type;
    const StatusSource m_source;
    const StatusLevel m_level;
    const uint8_t m_flag;
    const RefPtr<IStatusDetail> m_detail;
};

} // namespace hexpane
