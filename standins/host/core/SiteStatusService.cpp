/*
 * Takes statuses from reporters and lets other threads wait for them and look at them. SetStatus
 * stores the object under its type and source, appends its plain numbers to the history and wakes
 * the waiters. The numbers do not depend on the objects, so the history can outlast them. One
 * monitor guards both containers.
 */
#include "standins/host/core/SiteStatusService.h"

#include "base/diagnostics/Guard.h"
#include "frame/OutParameter.h"

#include <algorithm>
#include <mutex>

namespace hexpane::standin {

StatusRecord StatusRecord::Of(ISiteStatus& status)
{
    StatusType type{};
    StatusSource source{};
    StatusLevel level{};
    uint8_t flag = 0;
    RefPtr<IStatusDetail> detail;
    // The results are not checked: a getter that fails without writing leaves the zero from above.
    status.GetStatusType(&type);
    status.GetSource(&source);
    status.GetLevel(&level);
    status.GetFlag(&flag);
    status.GetDetail(detail.Put());

    StatusRecord record{static_cast<uint32_t>(type), static_cast<uint32_t>(source), static_cast<uint32_t>(level), flag,
                        std::nullopt};
    // emplace makes the id 0 before GetId is called, so a detail that gives no id still counts as
    // one with id 0.
    if (detail)
        detail->GetId(&record.id.emplace());
    return record;
}

bool StatusRecord::IsFrom(StatusType statusType, StatusSource statusSource) const
{
    return StatusType{type} == statusType && StatusSource{source} == statusSource;
}

std::ostream& operator<<(std::ostream& stream, const StatusRecord& record)
{
    // The record {1, 1, 700, 1, 9} prints as {type 1, source 1, level 700, flag 1, id 9}. The flag
    // is a uint32_t in the record; a uint8_t would print as a character.
    stream << "{type " << record.type << ", source " << record.source << ", level " << record.level << ", flag "
           << record.flag;
    if (record.id)
        stream << ", id " << *record.id;
    return stream << '}';
}

std::vector<StatusRecord> SiteStatusService::History() const
{
    const std::scoped_lock lock(m_monitor);
    return m_history;
}

std::vector<StatusRecord> SiteStatusService::History(StatusType type, StatusSource source) const
{
    // Filters a copy, so the lock is held only while the history is copied.
    std::vector<StatusRecord> history = History();
    std::erase_if(history, [&](const StatusRecord& record) { return !record.IsFrom(type, source); });
    return history;
}

void SiteStatusService::ClearHistory()
{
    const std::scoped_lock lock(m_monitor);
    m_history.clear();
}

std::optional<StatusRecord> SiteStatusService::WaitFor(const std::function<bool(const StatusRecord&)>& matches,
                                                       DWORD milliseconds) const
{
    std::optional<StatusRecord> found;
    const std::scoped_lock lock(m_monitor);
    // The condition is tested before the first sleep, so a record that is already there is found
    // even with a timeout of 0. Each wake-up searches again from the oldest record; call
    // ClearHistory before an action to keep earlier ones from matching. matches runs under the
    // lock.
    m_monitor.Wait(milliseconds, [&] {
        if (const auto record = std::ranges::find_if(m_history, std::cref(matches)); record != m_history.end())
            found = *record;
        return found.has_value();
    });
    return found;
}

std::optional<StatusRecord> SiteStatusService::WaitForFlagged(StatusType type, StatusSource source,
                                                              DWORD milliseconds) const
{
    return WaitFor([&](const StatusRecord& record) { return record.IsFrom(type, source) && record.flag; },
                   milliseconds);
}

RefPtr<ISiteStatus> SiteStatusService::Latest(StatusType type, StatusSource source) const
{
    const std::scoped_lock lock(m_monitor);
    const auto latest = m_latest.find({type, source});
    return latest == m_latest.end() ? nullptr : latest->second;
}

void SiteStatusService::ReleaseStatuses()
{
    const std::scoped_lock lock(m_monitor);
    m_latest.clear();
}

HRESULT SiteStatusService::GetCurrentStatus(StatusType type, ISiteStatus** status)
{
    RefPtr<ISiteStatus> worst;
    const std::scoped_lock lock(m_monitor);
    for (const auto& [reporter, latest] : m_latest) {
        // Levels 300 from source 1 and 700 from source 2 give source 2. The comparison is strict,
        // so among equal levels the lowest source number wins.
        if (reporter.first == type && (!worst || StatusRecord::Of(*latest).level > StatusRecord::Of(*worst).level))
            worst = latest;
    }
    return worst ? CopyOut(worst, status) : E_FAIL;
}

HRESULT SiteStatusService::SetStatus(ISiteStatus* status)
{
    if (!status)
        return E_INVALIDARG;

    return Guarded(E_OUTOFMEMORY, [&] {
        // Runs before the lock is taken, so a slow listener does not block readers. Until it
        // returns, GetStatus still gives the reporter's previous status.
        if (m_listener)
            m_listener(*status);

        const StatusRecord record = StatusRecord::Of(*status);
        const std::scoped_lock lock(m_monitor);
        // Replaces the reporter's earlier object, while the history below keeps a record of both.
        m_latest[{StatusType{record.type}, StatusSource{record.source}}] = status;
        m_history.push_back(record);
        m_monitor.NotifyAll();
        return S_OK;
    });
}

HRESULT SiteStatusService::GetStatus(StatusType type, StatusSource source, ISiteStatus** status)
{
    const RefPtr<ISiteStatus> latest = Latest(type, source);
    return latest ? CopyOut(latest, status) : E_FAIL;
}

} // namespace hexpane::standin
