#pragma once

#include "base/diagnostics/HighResStopwatch.h"
#include "base/diagnostics/Trace.h"

#include <optional>

namespace hexpane {

// Traces how long its scope took. The label may be null, and must outlive the object.
class [[nodiscard]] CExecutionTimeTrace {
public:
    explicit CExecutionTimeTrace(const wchar_t* label, std::source_location where = std::source_location::current())
        : m_label(label), m_where(where)
    {
        if (IsTracing(Severity::Information)) [[unlikely]]
            m_stopwatch.emplace().Start();
    }

    ~CExecutionTimeTrace()
    {
        if (m_stopwatch) [[unlikely]]
            Report(m_stopwatch->ElapsedMilliseconds());
    }

    CExecutionTimeTrace(const CExecutionTimeTrace&) = delete;
    CExecutionTimeTrace& operator=(const CExecutionTimeTrace&) = delete;

private:
    void Report(double milliseconds) const;

    const wchar_t* m_label;
    std::source_location m_where;
    std::optional<CHighResStopwatch> m_stopwatch;
};

} // namespace hexpane
