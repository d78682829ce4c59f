#include "base/diagnostics/TraceReceivers.h"

#include "base/diagnostics/TraceOutput.h"
#include "base/platform/Guid.h"

#include <hexpane/RuntimeExports.h>

#include <windows.h>
#include <evntrace.h>

#include <algorithm>
#include <utility>

namespace hexpane {
namespace {

constexpr GUID kProvider = MakeGuid("{4FE3F2A4-9FC2-46FF-819D-A5EE7755247A}");
constexpr ULONG kEnableFlag = 1;
constexpr wchar_t kTraceLogName[] = L"Hexpane_qz";

TRACEHANDLE g_registration = 0;
std::atomic<TRACEHANDLE> g_logger{0};
std::atomic<uint8_t> g_providerLevel{0};
std::atomic<uint8_t> g_traceLogLevel{0};

void SetLevel(std::atomic<uint8_t>& receiver, uint8_t level)
{
    receiver = level;
    detail::g_traceLevel = std::max(g_providerLevel.load(), g_traceLogLevel.load());
}

ULONG WINAPI OnProviderControl(WMIDPREQUESTCODE request, void*, ULONG*, void* buffer)
{
    switch (request) {
    case WMI_ENABLE_EVENTS: {
        const TRACEHANDLE logger = GetTraceLoggerHandle(buffer);
        g_logger = logger;
        SetLevel(g_providerLevel, GetTraceEnableFlags(logger) & kEnableFlag ? GetTraceEnableLevel(logger) : 0);
        return ERROR_SUCCESS;
    }
    case WMI_DISABLE_EVENTS:
        SetLevel(g_providerLevel, 0);
        g_logger = 0;
        return ERROR_SUCCESS;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

void OnTraceLogLevel(uint32_t level)
{
    SetLevel(g_traceLogLevel, static_cast<uint8_t>(std::min<uint32_t>(level, UINT8_MAX)));
}

// A message is known by its source file's GUID and its line. That GUID is the provider's, with the FNV-1a hash of the
// file's name as its first field.
GUID MessageGuid(std::string_view file)
{
    GUID guid = kProvider;
    guid.Data1 = 2166136261;
    for (const char c : file)
        guid.Data1 = (guid.Data1 ^ static_cast<uint8_t>(c)) * 16777619;
    return guid;
}

} // namespace

void RegisterTraceProvider()
{
    TRACE_GUID_REGISTRATION eventClass{&kProvider, nullptr};
    RegisterTraceGuidsW(OnProviderControl, nullptr, &kProvider, 1, &eventClass, nullptr, nullptr, &g_registration);
}

void UnregisterTraceProvider()
{
    if (g_registration)
        UnregisterTraceGuids(std::exchange(g_registration, 0));
    SetLevel(g_providerLevel, 0);
}

RuntimeTraceLog::RuntimeTraceLog()
{
    qzTraceLogRegister(kTraceLogName, OnTraceLogLevel);
}

RuntimeTraceLog::~RuntimeTraceLog()
{
    qzTraceLogUnregister(OnTraceLogLevel);
    SetLevel(g_traceLogLevel, 0);
}

namespace detail {

std::wstring DescribeGuid(const GUID& guid)
{
    return GuidToString(guid);
}

void RestoreLastError(uint32_t error)
{
    SetLastError(error);
}

void DeliverTrace(Severity severity, const std::source_location& where, const std::wstring& text)
{
    const auto level = static_cast<uint8_t>(severity);
    if (g_providerLevel >= level) {
        constexpr ULONG kFields =
            TRACE_MESSAGE_SEQUENCE | TRACE_MESSAGE_GUID | TRACE_MESSAGE_TIMESTAMP | TRACE_MESSAGE_SYSTEMINFO;
        const GUID guid = MessageGuid(where.file_name());
        TraceMessage(g_logger, kFields, &guid, static_cast<USHORT>(where.line()), text.c_str(),
                     (text.size() + 1) * sizeof(wchar_t), nullptr);
    }
    if (g_traceLogLevel >= level)
        qzTraceLogWrite(level, where.file_name(), where.line(), text.c_str());
}

} // namespace detail
} // namespace hexpane
