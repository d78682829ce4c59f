#pragma once

#include "base/platform/RefPtr.h"

#include <hexpane/Ratings.h>

namespace hexpane {

// What the host is told about the rating of a page.
struct SiteStatusLevels {
    StatusLevel safety = StatusLevel::Neutral;
    StatusLevel business = StatusLevel::Neutral;
    RefPtr<IThreatInfo> threats;
    RefPtr<IShoppingInfo> shopping;
};

// The status pane has a table of its own, which is harsher on unsafe sites.
SiteStatusLevels ComputeSiteStatusLevels(SafetyRating safety, BusinessRating business, IThreatInfo* threats,
                                         IShoppingInfo* shopping);

} // namespace hexpane
