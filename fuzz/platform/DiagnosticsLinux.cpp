#include "base/diagnostics/ErrorEvent.h"
#include "base/diagnostics/Guard.h"
#include "base/diagnostics/TraceOutput.h"

#include <exception>

namespace hexpane {

// No input may provoke an exception, so here one is a finding.
ExceptionKind detail::ReportCurrentException(const std::source_location&) noexcept
{
    std::terminate();
}

void ReportErrorEvent(uint32_t, const wchar_t*) {}

std::wstring detail::DescribeGuid(const _GUID&)
{
    return {};
}

void detail::RestoreLastError(uint32_t) {}

void detail::DeliverTrace(Severity, const std::source_location&, const std::wstring&) {}

} // namespace hexpane
