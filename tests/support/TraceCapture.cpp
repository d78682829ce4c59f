#include "tests/support/TraceCapture.h"

#include "standins/runtime/Profile.h"

#include <algorithm>
#include <mutex>

namespace hexpane::test {

TraceCapture::TraceCapture(Severity upTo)
{
    const auto keep = [](void* context, uint32_t level, const wchar_t* text) {
        auto& self = *static_cast<TraceCapture*>(context);
        const std::scoped_lock lock(self.m_lock);
        self.m_lines.push_back({level, text});
    };
    standin::qzStandInSetTraceListener(static_cast<uint32_t>(upTo), keep, this);
}

TraceCapture::~TraceCapture()
{
    standin::qzStandInSetTraceListener(0, nullptr, nullptr);
}

std::vector<std::wstring> TraceCapture::Lines() const
{
    return Between(static_cast<uint32_t>(Severity::Error), static_cast<uint32_t>(Severity::Verbose));
}

std::vector<std::wstring> TraceCapture::Lines(Severity severity) const
{
    return Between(static_cast<uint32_t>(severity), static_cast<uint32_t>(severity));
}

bool TraceCapture::Contains(Severity severity, std::wstring_view part) const
{
    return std::ranges::any_of(Lines(severity), [&](const auto& line) { return line.find(part) != line.npos; });
}

std::vector<std::wstring> TraceCapture::ErrorEvents() const
{
    return Between(0, 0);
}

std::vector<std::wstring> TraceCapture::Between(uint32_t lowestLevel, uint32_t highestLevel) const
{
    const std::scoped_lock lock(m_lock);
    std::vector<std::wstring> texts;
    for (const Line& line : m_lines) {
        if (line.level >= lowestLevel && line.level <= highestLevel)
            texts.push_back(line.text);
    }
    return texts;
}

} // namespace hexpane::test
