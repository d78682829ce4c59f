#include "base/platform/Cancellation.h"

namespace hexpane {

void Cancellation::LookWhenDue()
{
    if (m_handle == NoHandle())
        return;

    const int64_t now = m_clock.Counter();
    if (now < m_nextLook)
        return;
    m_nextLook = now + m_clock.CounterFrequency() / kMillisecondsPerSecond;
    m_requested = IsStopSignalled(m_handle);
}

} // namespace hexpane
