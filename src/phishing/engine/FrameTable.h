#pragma once

#include "phishing/engine/EngineInterfaces.h"

#include <hexpane/BrowserEvents.h>

#include <compare>
#include <map>
#include <optional>

namespace hexpane {

// Names a frame in a request, so that the answer can be told from one to a page that the tab has left.
//
//     bit  31 ........ 16  15 ......... 0
//          page counter    frame index
struct FrameCookie {
    // A request for the whole page shares its index with the first frame.
    static constexpr uint16_t kWholePage = 0;
    // For a request that belongs to the page, but to none of its frames.
    static constexpr uint16_t kNoFrame = 0xFFFF;

    static FrameCookie FromRequestId(RequestId id)
    {
        return {static_cast<PageId>(id >> 16), static_cast<uint16_t>(id)};
    }

    // The id 0 stands for no page and no frame, so the first frame of page 0 has a bit set above its cookie.
    RequestId ToRequestId() const
    {
        const RequestId cookie = RequestId{page} << 16 | frame;
        return cookie != 0 ? cookie : RequestId{1} << 32;
    }

    auto operator<=>(const FrameCookie&) const = default;

    PageId page = 0;
    uint16_t frame = 0;
};

// Every frame has its URL checked, and then its content.
enum class FrameCheck { Url, Page };
enum class CheckState : uint32_t { None, Pending, Done };

// The frames of a tab's current page, and how far their checks have come. It has no lock of its own.
class FrameTable {
public:
    PageId Page() const { return m_page; }

    void BeginNextPage();
    void Reset() { *this = {}; }

    // Frames are numbered in the order in which they are added. Adding one again gives the same cookie.
    FrameCookie AddFrame(FrameKey frame);
    std::optional<FrameCookie> GetFrameCookie(FrameKey frame) const;

    // Refuses a cookie of another page, a state below the one held, and the content of a frame whose URL check has not
    // begun.
    bool SetFrameState(FrameCookie cookie, FrameCheck check, CheckState state);
    CheckState GetFrameState(FrameCookie cookie, FrameCheck check) const;

    // Whether no check is pending, and that of the top-level document's content is done.
    bool IsAnswered(FrameCookie top) const;

private:
    struct FrameStates {
        CheckState url = CheckState::Pending;
        CheckState page = CheckState::None;
    };

    PageId m_page = 0;
    std::map<FrameKey, uint16_t> m_indexes;
    std::map<FrameCookie, FrameStates> m_states;
};

} // namespace hexpane
