#pragma once

#include <hexpane/ObjectModel.h>

// What the module tells the host about the current page. Records never change, so any thread may read them.
namespace hexpane {

enum class StatusType : uint32_t {
    Safety = 1,
    Business = 4,
};

// Who reports a status. Sources are numbered within their status type.
enum class StatusSource : uint32_t {
    PhishingEngine = 1,
    SafetyRating = 4,
    FormProtection = 16,

    BusinessRating = 1,
};

// Higher is worse.
enum class StatusLevel : uint32_t {
    Neutral = 50,
    Safe = 100,
    Trusted = 200,
    Caution = 500,
    Unsafe = 600,
    KnownPhishing = 700,
};

// A detail may offer more interfaces, found with QueryInterface.
struct IStatusDetail : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{BEABFDCA-3F16-4779-A67D-D8B2F4CEC2EC}");

    virtual HRESULT GetId(uint32_t* id) = 0;        // 3
    virtual bool IsEqual(IStatusDetail* other) = 0; // 4
};

struct ISiteStatus : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{C716440B-65CA-40AE-A68B-4D68B7D6913F}");

    virtual HRESULT GetStatusType(StatusType* type) = 0;   // 3
    virtual HRESULT GetSource(StatusSource* source) = 0;   // 4
    virtual HRESULT GetLevel(StatusLevel* level) = 0;      // 5
    virtual HRESULT GetDetail(IStatusDetail** detail) = 0; // 6: null, and S_OK, when there is none
    virtual HRESULT GetFlag(uint8_t* flag) = 0;            // 7: its meaning depends on the source
};

} // namespace hexpane
