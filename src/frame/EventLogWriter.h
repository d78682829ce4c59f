#pragma once

#include "base/platform/RefPtr.h"

#include <hexpane/EventLog.h>

namespace hexpane {

// Writes records into one of the product's event logs. It belongs to one thread.
class CEventLogWriter {
public:
    // E_OUTOFMEMORY when the event-log library cannot be had, for whatever reason.
    HRESULT Open(const GUID& logId);

    // These give E_UNEXPECTED when the logs are not available, and E_POINTER when none is open.
    HRESULT OpenQuery();
    HRESULT Flush();
    HRESULT Write(IVariantArray* record);

    // What OpenQuery found; E_INVALIDARG before that.
    HRESULT GetQuery(RefPtr<IVariantArray>& records) const;

    void Close();

private:
    bool IsAvailable() const;
    HRESULT CheckLog() const;

    RefPtr<IEventLogManager> m_manager;
    RefPtr<IEventLog> m_log;
    RefPtr<IVariantArray> m_query;
};

} // namespace hexpane
