#pragma once

#include "base/platform/RefPtr.h"

#include <hexpane/RatingService.h>
#include <hexpane/Variants.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The rating service's side of the messages that RatingService.h draws. All of this throws when memory is short.
namespace hexpane::standin {

struct SiteRating {
    std::wstring site{};
    std::optional<std::wstring> safety{}; // the rating letters
    std::optional<std::wstring> business{};
    uint32_t computer = 0;
    uint32_t identity = 0;
    uint32_t annoy = 0;
    uint32_t phishing = 0;
    uint32_t shoppingCount = 0;
    uint32_t shoppingFlags = 0;
    std::vector<std::wstring> brands{};
    std::vector<std::wstring> resellers{};
    std::vector<std::wstring> merchants{};
    std::array<std::wstring, rating_service::kFormTextCount> formTexts{};
    std::wstring secondSite{};
    uint32_t lifetime = 3600; // of the rating in the client's cache, in seconds; 0 keeps it out
};

RefPtr<IVariantArray> MakeTextArray(std::span<const std::wstring> texts);

// The array for one URL.
RefPtr<IVariantArray> MakeRating(const SiteRating& rating);

RefPtr<IVariantArray> MakeAnswer(uint32_t requestId);
RefPtr<IVariantArray> MakeRatingsMessage(uint32_t requestId, std::span<const SiteRating> ratings,
                                         HRESULT status = S_OK);

// The texts of a request. An element that is none counts as empty.
std::vector<std::wstring> ReadRequest(IObjectBase* request);

} // namespace hexpane::standin
