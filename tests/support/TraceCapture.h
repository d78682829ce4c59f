#pragma once

#include "base/diagnostics/Trace.h"
#include "base/platform/CriticalSection.h"

#include <string>
#include <vector>

namespace hexpane::test {

// Switches tracing on while it lives, also in a loaded Hexpane.dll, and keeps what is traced.
class TraceCapture {
public:
    explicit TraceCapture(Severity upTo = Severity::Verbose);
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::wstring> Lines() const;
    std::vector<std::wstring> Lines(Severity severity) const;
    bool Contains(Severity severity, std::wstring_view part) const;

    // Each reads "Error event 0x80004005 in <module name> at <address>".
    std::vector<std::wstring> ErrorEvents() const;

private:
    struct Line {
        uint32_t level;
        std::wstring text;
    };

    std::vector<std::wstring> Between(uint32_t lowestLevel, uint32_t highestLevel) const;

    mutable CriticalSection m_lock;
    std::vector<Line> m_lines;
};

} // namespace hexpane::test
