#include "standins/host/program/ConfigurationWatch.h"

#include "standins/runtime/Profile.h"

#include <mutex>

namespace hexpane::standin {
namespace {

constexpr uint32_t kErrorEventLevel = 0;
constexpr uint32_t kErrorLevel = 2;

// Of all that the loader traced, what names the file that it tried and the record of it that failed.
bool TellsWhy(const std::wstring& line)
{
    return line.find(L"rzpw.dat") != std::wstring::npos || line.find(L"Configuration::Read") != std::wstring::npos;
}

} // namespace

ConfigurationWatch::ConfigurationWatch()
{
    qzStandInSetTraceListener(kErrorLevel, &ConfigurationWatch::Take, this);
}

ConfigurationWatch::~ConfigurationWatch()
{
    qzStandInSetTraceListener(0, nullptr, nullptr);
}

std::wstring ConfigurationWatch::Refusal() const
{
    const std::scoped_lock lock(m_lock);
    return m_refusal;
}

// On the thread that traces, under the trace log's lock: it must not trace.
void ConfigurationWatch::Take(void* context, uint32_t level, const wchar_t* text)
{
    auto& self = *static_cast<ConfigurationWatch*>(context);
    const std::scoped_lock lock(self.m_lock);
    std::deque<std::wstring>& lines = self.m_errorsByThread[GetCurrentThreadId()];
    if (level == kErrorEventLevel && std::wstring_view(text).find(L" in ZPEXLib ") != std::wstring_view::npos) {
        self.Refuse(lines);
        return;
    }
    lines.emplace_back(text);
    if (lines.size() > kLinesKeptPerThread)
        lines.pop_front();
}

void ConfigurationWatch::Refuse(const std::deque<std::wstring>& lines)
{
    m_refusal.clear();
    for (const std::wstring& line : lines) {
        if (TellsWhy(line))
            m_refusal += (m_refusal.empty() ? L"" : L"; ") + line;
    }
    if (m_refusal.empty())
        m_refusal = lines.empty() ? L"no reason was traced" : lines.back();
}

} // namespace hexpane::standin
