#include "base/platform/CriticalSection.h"

#include <windows.h>

namespace hexpane {
namespace {

CRITICAL_SECTION* AsNative(void* storage)
{
    return static_cast<CRITICAL_SECTION*>(storage);
}

} // namespace

CriticalSection::CriticalSection()
{
    static_assert(sizeof m_storage == sizeof(CRITICAL_SECTION));
    // Without debug information nothing is allocated, so this cannot fail.
    InitializeCriticalSectionEx(AsNative(m_storage), 0, CRITICAL_SECTION_NO_DEBUG_INFO);
}

CriticalSection::~CriticalSection()
{
    DeleteCriticalSection(AsNative(m_storage));
}

void CriticalSection::lock()
{
    EnterCriticalSection(AsNative(m_storage));
}

void CriticalSection::unlock()
{
    LeaveCriticalSection(AsNative(m_storage));
}

} // namespace hexpane
