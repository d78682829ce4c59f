#pragma once

#include <windows.h>

#include <string_view>

namespace hexpane {

// The status pane's texts, by their numbers in the branding module.
enum class PaneString : unsigned {
    None = 0,
    Help = 5014,
    UnsafeRating = 5046,
    UntestedRating = 5047,
    UntestedDescription = 5053,
    UnsafeDescription = 5056,
    Caption = 5062,
    SafeRating = 5063,
    SafeDescription = 5064,
    TrustedRating = 5065,
    TrustedDescription = 5066,
    FraudRating = 5067,
    FraudDescription = 5068,
    SuspiciousRating = 5069,
    SuspiciousDescription = 5070,
    TurnedOffRating = 5071,
    TurnedOffDescription = 5072,
    TurnedOffHintButton = 5073,
    NotCheckedRating = 5074,
    NotCheckedDescription = 5075,
    BrowserBlockedDescription = 5087,
    BrowserWarnedDescription = 5088,
    SafeUnratedDescription = 5099,
    FullReport = 5120,
    CautionRating = 5123,
    ShoppingCaption = 5124,
    Title = 5506,
    ReportedBy = 5507,
    Annoyances = 5510,
    ComputerThreats = 5511,
    IdentityThreats = 5512,
    ShoppingThreats = 5513,
    OfficialBrands = 5514,
    AuthorisedResellers = 5515,
    SecuredExtra = 5552,
    FirstShopItem = 5600, // one for each of the lowest six shopping flags
    TurnedOffStandaloneButton = 5701,
    TurnedOffStandaloneDescription = 5702,
};

// Looks in the given module first, then in this module's resource modules. Empty when none has the text.
std::wstring_view LoadPaneString(HMODULE resources, PaneString id);

} // namespace hexpane
