#pragma once

#include "ratings/pane/PaneState.h"

namespace hexpane {

// The owner of a status pane. The pane does not hold it: it detaches itself before it goes.
struct IStatusPaneListener {
    virtual void OnStatusPaneClosed() = 0;

    // A click on an element that the pane does not handle itself. The pane closes afterwards unless `close` is cleared.
    virtual void OnStatusPaneCommand(const wchar_t* elementId, PaneState state, bool& close) = 0;

    // Whether PaneState::TurnedOff may offer the button of the password store.
    virtual bool AllowsStateHint() = 0;

protected:
    ~IStatusPaneListener() = default;
};

} // namespace hexpane
