#pragma once

#include "frame/ObjectBase.h"
#include "standins/host/core/Monitor.h"

#include <hexpane/Host.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

namespace hexpane::standin {

// A site status as plain numbers: {1, 1, 700, 1, 9}.
struct StatusRecord {
    uint32_t type = 0;
    uint32_t source = 0;
    uint32_t level = 0;
    uint32_t flag = 0;
    std::optional<uint32_t> id; // of the detail, when there is one

    static StatusRecord Of(ISiteStatus& status);
    bool IsFrom(StatusType statusType, StatusSource statusSource) const;

    friend bool operator==(const StatusRecord&, const StatusRecord&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const StatusRecord& record);
};

// Keeps the latest status of each reporter, and a history of all.
class SiteStatusService final : public CObject<ISiteStatusService> {
public:
    using Listener = std::function<void(ISiteStatus&)>;

    // Called inside SetStatus, on the reporter's thread, before the status is kept. Set it before the tab is in use.
    void SetListener(Listener listener) { m_listener = std::move(listener); }

    std::vector<StatusRecord> History() const;
    std::vector<StatusRecord> History(StatusType type, StatusSource source) const;
    void ClearHistory();

    // The first record of the history, as it is or as it grows, that matches. Nothing when the time runs out.
    std::optional<StatusRecord> WaitFor(const std::function<bool(const StatusRecord&)>& matches,
                                        DWORD milliseconds = kHostPatience) const;
    // The same for a reporter's first record with the flag set, by which it says that it has its answer.
    std::optional<StatusRecord> WaitForFlagged(StatusType type, StatusSource source,
                                               DWORD milliseconds = kHostPatience) const;

    // Null when there is none.
    RefPtr<ISiteStatus> Latest(StatusType type, StatusSource source) const;
    // Lets go of the module's objects. The history stays.
    void ReleaseStatuses();

    HRESULT GetCurrentStatus(StatusType type, ISiteStatus** status) override;
    HRESULT SetStatus(ISiteStatus* status) override;
    HRESULT GetStatus(StatusType type, StatusSource source, ISiteStatus** status) override;

private:
    using Reporter = std::pair<StatusType, StatusSource>;

    Listener m_listener;
    mutable Monitor m_monitor;
    std::vector<StatusRecord> m_history;
    std::map<Reporter, RefPtr<ISiteStatus>> m_latest;
};

} // namespace hexpane::standin
