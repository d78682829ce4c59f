#include "phishing/config/SectionEvent.h"

#include <hexpane/Runtime.h>

namespace hexpane {

bool SectionEvent::Create()
{
    m_event = qzEventCreate(true, nullptr, EVENT_ALL_ACCESS);
    return m_event != nullptr;
}

void SectionEvent::SignalEvent()
{
    if (m_event)
        SetEvent(m_event);
}

bool SectionEvent::WaitForEvent(WaitHandle stopEvent, uint32_t milliseconds) const
{
    if (!m_event)
        return false;
    if (!stopEvent)
        return qzMessageWait(m_event, milliseconds) == WAIT_OBJECT_0;
    return qzMessageWait({stopEvent, m_event}, milliseconds) == WAIT_OBJECT_0 + 1;
}

void SectionEvent::CloseEvent()
{
    if (m_event)
        CloseHandle(m_event);
}

} // namespace hexpane
