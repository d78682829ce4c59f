#pragma once

#include "base/diagnostics/Trace.h"

// What Trace.cpp needs of the platform.
namespace hexpane::detail {

std::wstring DescribeGuid(const _GUID& guid);

void RestoreLastError(uint32_t error);

void DeliverTrace(Severity severity, const std::source_location& where, const std::wstring& text);

} // namespace hexpane::detail
