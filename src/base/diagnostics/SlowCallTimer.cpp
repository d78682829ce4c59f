#include "base/diagnostics/SlowCallTimer.h"

namespace hexpane {

CSlowCallTimer::CSlowCallTimer(const wchar_t* label, uint32_t thresholdMilliseconds, const Clock& clock,
                               std::source_location where)
    : m_label(label), m_threshold(thresholdMilliseconds), m_clock(clock), m_where(where)
{
    if (IsTracing(Severity::Warning))
        m_start = m_clock.TickCount();
}

CSlowCallTimer::CSlowCallTimer(const _GUID& id, const Clock& clock, std::source_location where)
    : CSlowCallTimer(nullptr, kDefaultThreshold, clock, where)
{
    m_id = &id;
}

CSlowCallTimer::~CSlowCallTimer()
{
    if (!m_start)
        return;

    const uint32_t elapsed = m_clock.TickCount() - *m_start;
    if (elapsed < m_threshold)
        return;
    if (m_label)
        TraceAt(m_where, Severity::Warning, L"Slow call: {} took {} ms", m_label, elapsed);
    else if (m_id)
        TraceAt(m_where, Severity::Warning, L"Slow call: {} took {} ms", *m_id, elapsed);
}

} // namespace hexpane
