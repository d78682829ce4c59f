#pragma once

#include "base/platform/RefPtr.h"
#include "ratings/pane/PaneState.h"

#include <hexpane/Ratings.h>

#include <span>
#include <string>

namespace hexpane {

// What is known about one result of a search page.
struct AnnotationResult {
    PaneState state = PaneState::Untested;
    RefPtr<IThreatInfo> threats;    // may be null
    RefPtr<IShoppingInfo> shopping; // may be null
};

// A record that cannot be read counts as untested.
AnnotationResult ReadAnnotationResult(IRatingCollection& ratings, uint32_t index);

PaneState ComputePaneState(SafetyRating safety, BusinessRating business, IShoppingInfo* shopping);

// The XML text that tells the page's script which image goes with which result.
std::wstring BuildResultList(std::span<const AnnotationResult> results);

} // namespace hexpane
