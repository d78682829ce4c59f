#pragma once

#include "ratings/annotation/AnnotationResult.h"

#include <hexpane/PageObjects.h>

#include <optional>
#include <vector>

namespace hexpane {

// Names one document of a page: 0 is the top-level one, i + 1 its sub-frame i.
using PageKey = uint64_t;
inline constexpr PageKey kTopLevelPage = 0;
inline constexpr PageKey kNoPage = ~PageKey{0};

// The rating instance's page counter. Every asynchronous step carries it, so that one for an older page is recognised.
using PageNumber = uint16_t;

// A document whose results are to be collected.
struct CollectRequest {
    static constexpr uint32_t kDefaultTries = 3;

    std::wstring url;
    PageNumber pageNumber = 0;
    PageKey pageKey = kTopLevelPage;
    RefPtr<IAnnotationData> entry;
    RefPtr<IHostDocument> document;
    bool fallback = false;          // when a sub-frame has no results, try the browser's current document
    uint32_t tries = kDefaultTries; // how many further collections, or watches, may follow
    uint32_t refusals = 0;          // how many result lists in a row the page has refused
};

// A document whose results have been collected.
struct AnnotationPageState {
    RefPtr<IAnnotationData> entry; // held only while the ratings are being looked up
    RefPtr<IHostDocument> document;
    std::vector<std::wstring> urls;        // canonical, in the page's order
    std::vector<AnnotationResult> results; // one for each URL, once the ratings are there
    std::wstring xml;
    PageNumber pageNumber = 0;
    std::optional<RatingRequestId> ratingRequest;
    bool rightToLeft = false;
};

} // namespace hexpane
