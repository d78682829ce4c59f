#pragma once

#include <hexpane/ObjectModel.h>

// What the module and the product's rating service say to each other, in variant arrays (Variants.h):
//
//     request    [request text]  URL  URL ...            the text is left out when it is empty; nothing marks it
//     answer     request id                              at once, as the reply to the command
//     ratings    request id  status  array  array ...    later, to the sink; an array for each URL
namespace hexpane::rating_service {

inline constexpr wchar_t kChannelName[] = L"ipcChannel_QuilloServer";
inline constexpr GUID kGetRatingsCommand = MakeGuid("{91CD6CDF-9E9E-442D-9861-564DE5FB4B83}");
inline constexpr GUID kRatingsSink = MakeGuid("{851E00CE-8D0D-48BB-A006-FE3F1EA6338A}");

// The elements of the ratings message, of which the answer has only the first.
inline constexpr uint32_t kRequestId = 0; // unsigned 32-bit
inline constexpr uint32_t kStatus = 1;
inline constexpr uint32_t kFirstRating = 2;

// The elements of the array for one URL.
inline constexpr uint32_t kRatedSite = 1;     // text: a host, perhaps with a path
inline constexpr uint32_t kSecondSite = 2;    // text: if not empty, the only place for which the rating is confirmed
inline constexpr uint32_t kShoppingFlags = 3; // this and the counts: unsigned 32-bit
inline constexpr uint32_t kAnnoyCount = 4;
inline constexpr uint32_t kIdentityCount = 5;
inline constexpr uint32_t kShoppingCount = 6;
inline constexpr uint32_t kComputerCount = 7;
inline constexpr uint32_t kPhishingCount = 8;
inline constexpr uint32_t kFirstFormText = 9; // the texts of IRatingResult
inline constexpr uint32_t kFormTextCount = 6;
inline constexpr uint32_t kNames = 15;  // this and the next four: arrays of texts
inline constexpr uint32_t kValues = 16; // one for each name
inline constexpr uint32_t kMerchants = 17;
inline constexpr uint32_t kBrands = 18;
inline constexpr uint32_t kResellers = 19;
inline constexpr uint32_t kExpiry = 20;       // 64-bit seconds since 1970 UTC; 0 forbids caching
inline constexpr uint32_t kSecondExpiry = 21; // the same for the second site

// The names of the two rating letters.
inline constexpr wchar_t kSafetyName[] = L"sr";
inline constexpr wchar_t kBusinessName[] = L"br";

} // namespace hexpane::rating_service
