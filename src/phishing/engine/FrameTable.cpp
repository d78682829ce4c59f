/*
 * Numbers the frames of a tab's current page and records how far the URL and content checks of
 * each have come. AddFrame hands out a cookie, and SetFrameState and GetFrameState take it back
 * with each step. BeginNextPage empties the table and moves the page counter on, which makes
 * SetFrameState refuse cookies from the page before.
 */
#include "phishing/engine/FrameTable.h"

#include "base/diagnostics/Trace.h"

#include <algorithm>

namespace hexpane {

void FrameTable::BeginNextPage()
{
    m_indexes.clear();
    m_states.clear();
    ++m_page;
}

FrameCookie FrameTable::AddFrame(FrameKey frame)
{
    // The index is the number of frames so far, so the first gets 0 and the third 2. For a known
    // frame try_emplace inserts nothing and returns the index it already has.
    return {m_page, m_indexes.try_emplace(frame, static_cast<uint16_t>(m_indexes.size())).first->second};
}

std::optional<FrameCookie> FrameTable::GetFrameCookie(FrameKey frame) const
{
    const auto found = m_indexes.find(frame);
    if (found == m_indexes.end()) {
        Trace(Severity::Warning, L"The frame {} has not been announced", Hex(frame));
        return std::nullopt;
    }
    return FrameCookie{m_page, found->second};
}

bool FrameTable::SetFrameState(FrameCookie cookie, FrameCheck check, CheckState state)
{
    if (cookie.page != m_page) {
        Trace(Severity::Warning, L"Frame {} is of page {}, not of page {}", cookie.frame, cookie.page, m_page);
        return false;
    }

    // Only a URL check may create the entry. A content check has to find one, which enforces the
    // order of the two.
    const auto entry = check == FrameCheck::Url ? m_states.try_emplace(cookie).first : m_states.find(cookie);
    if (entry == m_states.end()) {
        Trace(Severity::Warning, L"The URL of frame {} has not been checked", cookie.frame);
        return false;
    }

    CheckState& held = check == FrameCheck::Url ? entry->second.url : entry->second.page;
    // Setting the same state again is accepted; going from Done to Pending is not.
    if (state < held) {
        Trace(Severity::Warning, L"Frame {} cannot go back from state {} to {}", cookie.frame, held, state);
        return false;
    }
    held = state;
    return true;
}

CheckState FrameTable::GetFrameState(FrameCookie cookie, FrameCheck check) const
{
    const auto entry = m_states.find(cookie);
    if (entry == m_states.end())
        return CheckState::None;
    return check == FrameCheck::Url ? entry->second.url : entry->second.page;
}

bool FrameTable::IsAnswered(FrameCookie top) const
{
    // Frames without an entry in m_states, which were added but never checked, do not hold up the
    // answer.
    return GetFrameState(top, FrameCheck::Page) == CheckState::Done &&
           std::ranges::none_of(m_states, [](const auto& entry) {
               return entry.second.url == CheckState::Pending || entry.second.page == CheckState::Pending;
           });
}

} // namespace hexpane
