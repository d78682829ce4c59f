#include "frame/EventLogWriter.h"

#include "base/diagnostics/ErrorEvent.h"
#include "base/diagnostics/Trace.h"
#include "frame/ModuleLoader.h"

namespace hexpane {

HRESULT CEventLogWriter::Open(const GUID& logId)
{
    HRESULT result = CreateObjectFromRuntime(kEventLogLibrary, IEventLogManager::kClassId, m_manager);
    if (FAILED(result) || !m_manager) {
        Trace(Severity::Error, L"Cannot create the event-log manager: {}", Hex(E_OUTOFMEMORY));
        ReportErrorEvent(result);
        return E_OUTOFMEMORY;
    }

    result = m_manager->OpenLog(logId, m_log.Put());
    if (SUCCEEDED(result) && !m_log)
        result = E_OUTOFMEMORY;
    if (FAILED(result)) {
        Trace(Severity::Error, L"Cannot open the event log {}: {}", logId, Hex(result));
        ReportErrorEvent(result);
    }
    return result;
}

HRESULT CEventLogWriter::OpenQuery()
{
    constexpr uint32_t kQueryLimit = 1000;

    Trace(Severity::Information, L"Querying the event log {}", m_log.Get());
    if (const HRESULT state = CheckLog(); FAILED(state))
        return state;

    const HRESULT result = m_log->Query(0, kQueryLimit, m_query.Put());
    if (FAILED(result) || !m_query) {
        Trace(Severity::Error, L"Cannot query the event log: {}", Hex(result));
        ReportErrorEvent(result);
    }
    return result;
}

HRESULT CEventLogWriter::Flush()
{
    Trace(Severity::Information, L"Flushing the event log {}", m_log.Get());
    const HRESULT state = CheckLog();
    return FAILED(state) ? state : m_log->Flush(0);
}

HRESULT CEventLogWriter::Write(IVariantArray* record)
{
    const HRESULT state = CheckLog();
    return FAILED(state) ? state : m_log->Write(record);
}

HRESULT CEventLogWriter::GetQuery(RefPtr<IVariantArray>& records) const
{
    Trace(Severity::Information, L"Handing out the query {}", m_query.Get());
    if (!m_query)
        return E_INVALIDARG;
    records = m_query;
    return S_OK;
}

void CEventLogWriter::Close()
{
    m_log.Reset();
    m_manager.Reset();
}

bool CEventLogWriter::IsAvailable() const
{
    if (!m_manager) {
        Trace(Severity::Error, L"There is no event-log manager");
        return false;
    }

    bool available = false;
    if (const HRESULT result = m_manager->IsAvailable(&available); FAILED(result)) {
        Trace(Severity::Error, L"The event-log manager does not answer: {}", Hex(result));
        return false;
    }
    return available;
}

HRESULT CEventLogWriter::CheckLog() const
{
    if (!IsAvailable()) {
        Trace(Severity::Error, L"The event logs are not available");
        return E_UNEXPECTED;
    }
    if (!m_log) {
        Trace(Severity::Error, L"No event log is open");
        return E_POINTER;
    }
    return S_OK;
}

} // namespace hexpane
