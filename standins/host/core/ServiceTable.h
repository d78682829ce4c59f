#pragma once

#include "base/platform/CriticalSection.h"
#include "base/platform/RefPtr.h"

#include <hexpane/ObjectModel.h>

#include <vector>

namespace hexpane::standin {

// Services by id, for any thread.
class ServiceTable {
public:
    // Replaces what has that id. Null withholds the service.
    void Set(const GUID& id, IObjectBase* service);
    // E_FAIL when the id is taken, or is not taken by that service.
    HRESULT Add(const GUID& id, IObjectBase* service);
    HRESULT Remove(const GUID& id, IObjectBase* service);
    void Clear();

    // S_OK or E_NOINTERFACE.
    HRESULT Find(const GUID& id, void** service) const;

private:
    struct Entry {
        GUID id;
        RefPtr<IObjectBase> service;
    };

    RefPtr<IObjectBase> Get(const GUID& id) const;

    mutable CriticalSection m_lock;
    std::vector<Entry> m_entries;
};

} // namespace hexpane::standin
