/*
 * Writes a measured time at Information level, attributed to the place where the timing object was
 * made.
 */
#include "base/diagnostics/ExecutionTimeTrace.h"

namespace hexpane {

void CExecutionTimeTrace::Report(double milliseconds) const
{
    if (m_label)
        TraceAt(m_where, Severity::Information, L"Time to execute {} {}ms", m_label, milliseconds);
    else
        TraceAt(m_where, Severity::Information, L"Time to execute {}ms", milliseconds);
}

} // namespace hexpane
