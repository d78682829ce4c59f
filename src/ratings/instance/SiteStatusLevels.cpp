/*
 * Turns a page's two ratings into the levels shown by the host. Safety decides first: without a
 * safety rating the business rating is not looked at.
 */
#include "ratings/instance/SiteStatusLevels.h"

namespace hexpane {
namespace {

StatusLevel SafetyLevel(SafetyRating rating)
{
    switch (rating) {
    case SafetyRating::Trusted:
        return StatusLevel::Trusted;
    case SafetyRating::Safe:
        return StatusLevel::Safe;
    case SafetyRating::Caution:
        return StatusLevel::Caution;
    case SafetyRating::Unsafe:
        return StatusLevel::Unsafe;
    default:
        return StatusLevel::Neutral;
    }
}

// A null object, a failed read and a zero value all count as having no flags.
bool HasShoppingFlags(IShoppingInfo* shopping)
{
    uint32_t flags = 0;
    return shopping && SUCCEEDED(shopping->GetShoppingFlags(&flags)) && flags != 0;
}

StatusLevel BusinessLevel(BusinessRating rating, IShoppingInfo* shopping)
{
    switch (rating) {
    case BusinessRating::Good:
        return StatusLevel::Safe;
    case BusinessRating::Untested:
        // An untested business rises to Safe only through its shopping flags.
        return HasShoppingFlags(shopping) ? StatusLevel::Safe : StatusLevel::Neutral;
    case BusinessRating::Bad:
        return StatusLevel::Caution;
    default:
        return StatusLevel::Neutral;
    }
}

} // namespace

SiteStatusLevels ComputeSiteStatusLevels(SafetyRating safety, BusinessRating business, IThreatInfo* threats,
                                         IShoppingInfo* shopping)
{
    // Business Good with safety Untested thus gives Neutral twice, and the shopping details are
    // dropped while the threats are kept.
    if (safety == SafetyRating::Untested)
        return {StatusLevel::Neutral, StatusLevel::Neutral, threats, nullptr};
    return {SafetyLevel(safety), BusinessLevel(business, shopping), threats, shopping};
}

} // namespace hexpane
