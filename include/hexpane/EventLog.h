#pragma once

#include <hexpane/ObjectModel.h>
#include <hexpane/Variants.h>

// qzGLog.dll: the product's event logs, each a sequence of variant arrays.
namespace hexpane {

inline constexpr wchar_t kEventLogLibrary[] = L"qzGLog.dll";

// The log of the sites that were reported to the lookup server or checked with it.
inline constexpr GUID kSiteEventLog = MakeGuid("{15043BA3-66A4-473D-B6DF-59E6AC885F2C}");

struct IEventLog : IObjectBase {
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual void Reserved6() {}
    virtual void Reserved7() {}
    virtual void Reserved8() {}
    virtual HRESULT Write(IVariantArray* record) = 0; // 9
    virtual void Reserved10() {}
    virtual HRESULT Flush(uint32_t flags) = 0; // 11
    virtual void Reserved12() {}
    virtual void Reserved13() {}
    virtual HRESULT Query(uint32_t first, uint32_t limit, IVariantArray** records) = 0; // 14: oldest first
};

struct IEventLogManager : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{0CCBE7DF-FCB7-4794-855D-472FBC63FBE1}");
    static constexpr GUID kClassId = MakeGuid("{6D35FCA2-FCC1-493A-8B93-9754EA705570}");

    virtual HRESULT IsAvailable(bool* available) = 0; // 3
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual void Reserved6() {}
    virtual void Reserved7() {}
    virtual HRESULT OpenLog(const GUID& logId, IEventLog** log) = 0; // 8
};

} // namespace hexpane
