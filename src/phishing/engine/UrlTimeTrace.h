#pragma once

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/HighResStopwatch.h"
#include "base/diagnostics/Trace.h"

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hexpane {

// Times its scope under a label that ends with a URL, so that slow pages can be told apart. The URL is asked for as it
// may be shown (CZPEXControl::ShownUrl, UrlData::ShownUrl) when the scope ends: by then the proxy patterns that show
// it are more likely to be known.
class [[nodiscard]] CUrlTimeTrace {
public:
    // The label must outlive the object, and so must what the function refers to.
    template <std::invocable ShowUrl>
    CUrlTimeTrace(const wchar_t* label, ShowUrl&& showUrl, std::source_location where = std::source_location::current())
        : m_label(label), m_where(where)
    {
        if (IsTracing(Severity::Information)) [[unlikely]] {
            if (Guarded([&] { m_showUrl = std::forward<ShowUrl>(showUrl); }))
                m_stopwatch.emplace().Start();
        }
    }

    ~CUrlTimeTrace()
    {
        if (m_stopwatch) [[unlikely]] {
            const double milliseconds = m_stopwatch->ElapsedMilliseconds();
            Guarded([&] {
                TraceAt(m_where, Severity::Information, L"Time to execute {}{} {}ms", m_label, m_showUrl(),
                        milliseconds);
            });
        }
    }

    CUrlTimeTrace(const CUrlTimeTrace&) = delete;
    CUrlTimeTrace& operator=(const CUrlTimeTrace&) = delete;

private:
    const wchar_t* m_label;
    std::source_location m_where;
    std::function<std::wstring()> m_showUrl;
    std::optional<CHighResStopwatch> m_stopwatch;
};

} // namespace hexpane
