#pragma once

// The two places that a trace can go to. Each is switched on from outside the module.
namespace hexpane {

// Windows' software tracing.
void RegisterTraceProvider();
void UnregisterTraceProvider();

// The shared runtime's trace log, for as long as this object lives.
class RuntimeTraceLog {
public:
    RuntimeTraceLog();
    ~RuntimeTraceLog();
    RuntimeTraceLog(const RuntimeTraceLog&) = delete;
    RuntimeTraceLog& operator=(const RuntimeTraceLog&) = delete;
};

} // namespace hexpane
