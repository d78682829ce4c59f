#pragma once

#include "base/diagnostics/ExecutionTimeTrace.h"
#include "base/diagnostics/Guard.h"

#include <string>
#include <string_view>

namespace hexpane {

// Times its scope under a label that ends with a URL, so that slow pages can be told apart.
class [[nodiscard]] CUrlTimeTrace {
public:
    CUrlTimeTrace(std::wstring_view label, std::wstring_view url,
                  std::source_location where = std::source_location::current())
        : m_label(MakeLabel(label, url)), m_timer(m_label.c_str(), where)
    {}

private:
    static std::wstring MakeLabel(std::wstring_view label, std::wstring_view url)
    {
        std::wstring text;
        if (IsTracing(Severity::Information)) [[unlikely]]
            Guarded([&] { text.append(label).append(url); });
        return text;
    }

    const std::wstring m_label;
    const CExecutionTimeTrace m_timer;
};

} // namespace hexpane
