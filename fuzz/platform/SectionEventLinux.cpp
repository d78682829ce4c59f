#include "phishing/config/SectionEvent.h"

// A fuzzer has one thread, so there is nobody to wait for.
namespace hexpane {

bool SectionEvent::Create()
{
    return true;
}

void SectionEvent::SignalEvent() {}

bool SectionEvent::WaitForEvent(WaitHandle, uint32_t) const
{
    return false;
}

void SectionEvent::CloseEvent() {}

} // namespace hexpane
