#pragma once

#include "base/diagnostics/Trace.h"
#include "base/platform/Clock.h"

#include <optional>

namespace hexpane {

// Traces a warning when its scope takes the threshold or longer. The label or id must outlive the object.
class [[nodiscard]] CSlowCallTimer {
public:
    static constexpr uint32_t kDefaultThreshold = 100;

    // Without a label nothing is traced.
    CSlowCallTimer(const wchar_t* label, uint32_t thresholdMilliseconds, const Clock& clock = Clock::System(),
                   std::source_location where = std::source_location::current());

    // For a command on a channel, which is known by its id.
    explicit CSlowCallTimer(const _GUID& id, const Clock& clock = Clock::System(),
                            std::source_location where = std::source_location::current());

    ~CSlowCallTimer();
    CSlowCallTimer(const CSlowCallTimer&) = delete;
    CSlowCallTimer& operator=(const CSlowCallTimer&) = delete;

private:
    const wchar_t* m_label;
    const _GUID* m_id = nullptr;
    uint32_t m_threshold;
    const Clock& m_clock;
    std::source_location m_where;
    std::optional<uint32_t> m_start;
};

} // namespace hexpane
