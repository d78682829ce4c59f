#include "base/platform/CodePage.h"
#include "base/platform/CriticalSection.h"
#include "standins/runtime/Profile.h"
#include "standins/runtime/qzL120U/NoThrow.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <vector>

namespace hexpane {
namespace {

constexpr uint32_t kErrorEventLevel = 0;

uint32_t LevelFromEnvironment()
{
    wchar_t value[4] = {};
    GetEnvironmentVariableW(L"HEXPANE_TRACE", value, ARRAYSIZE(value));
    return std::wcstoul(value, nullptr, 10);
}

struct TraceLog {
    uint32_t Level() const { return std::max(printedLevel, listenerLevel); }

    void Write(uint32_t level, const char* origin, uint32_t line, const wchar_t* text)
    {
        const std::scoped_lock held(lock);
        if (listener && level <= listenerLevel)
            listener(listenerContext, level, text);
        if (printedLevel != 0 && level <= printedLevel) {
            std::fprintf(stderr, "[%u] %s:%u: %s\n", level, origin, line, ToNarrow(text, CodePage::Utf8).c_str());
            std::fflush(stderr);
        }
    }

    const uint32_t printedLevel = LevelFromEnvironment();
    CriticalSection lock;
    std::vector<qzTraceLevelCallback> modules;
    uint32_t listenerLevel = 0;
    standin::TraceListener listener = nullptr;
    void* listenerContext = nullptr;
};

// Never destroyed: at the end of the process, modules that loaded this library late unregister after it has gone.
TraceLog& Log()
{
    static TraceLog& log = *new TraceLog;
    return log;
}

} // namespace

void qzFormatExceptionReport(const qzExceptionDetails* details, wchar_t* summary, uint32_t summarySize, wchar_t* report,
                             uint32_t reportSize)
{
    _snwprintf_s(summary, summarySize, _TRUNCATE, L"Caught %ls", details->typeName);
    _snwprintf_s(report, reportSize, _TRUNCATE, L"kind %u at %hs:%u: %ls", details->kind, details->file, details->line,
                 details->message);
}

void qzErrorEvent(const wchar_t* moduleName, const void* address, uint32_t code)
{
    wchar_t text[128];
    _snwprintf_s(text, ARRAYSIZE(text), _TRUNCATE, L"Error event 0x%08X in %ls at %p", code,
                 moduleName ? moduleName : L"a module", address);
    qzTraceLogWrite(kErrorEventLevel, "runtime", 0, text);
}

void qzTraceLogRegister(const wchar_t*, qzTraceLevelCallback callback)
{
    standin::NoThrow([&] {
        const std::scoped_lock held(Log().lock);
        Log().modules.push_back(callback);
        callback(Log().Level());
    });
}

void qzTraceLogUnregister(qzTraceLevelCallback callback)
{
    const std::scoped_lock held(Log().lock);
    std::erase(Log().modules, callback);
}

void qzTraceLogWrite(uint32_t level, const char* file, uint32_t line, const wchar_t* text)
{
    standin::NoThrow([&] { Log().Write(level, file, line, text); });
}

void standin::qzStandInSetTraceListener(uint32_t level, TraceListener listener, void* context)
{
    TraceLog& log = Log();
    const std::scoped_lock held(log.lock);
    log.listenerLevel = level;
    log.listener = listener;
    log.listenerContext = context;
    for (const qzTraceLevelCallback callback : log.modules)
        callback(log.Level());
}

} // namespace hexpane
