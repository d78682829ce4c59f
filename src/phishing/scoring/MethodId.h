#pragma once

#include <cstdint>

namespace hexpane {

// The detection method of an expression. An image may hold any byte here; one without a name makes the result of its
// indicator invalid.
enum class MethodId : uint8_t {
    GreaterThan = 0,
    IsTrue = 1,
    Equals = 2,
    TrustedWordMatch = 3,
    EndsWith = 4,
    ContainsAtLeast = 5,
    Contains = 6,
    HostInList = 8,
    CredentialInputs = 9,
    ContainsWord = 10,
    DomainMatchesCopyright = 11,
    WordsPerInput = 12,
    InputDensity = 13,
    ImageStatisticShare = 14,
    WebMailPage = 15,
    PageSignatureMatch = 16,
    EncodedScript = 17,
    SavedPage = 18,
    IndicatorNotMatched = 19,
    StartsWith = 22,
    NormalizedContains = 23,
    RedirectToTrustedSite = 24,
    LessThan = 25,
    IndicatorMatched = 26,
    ImageAreaRatio = 27,
    SameHostLinkShare = 28,
    TextSizedImages = 43,
    AlwaysFalse = 44,
    ReferrerWhitelisted = 45,
    SpoofVerdictHigh = 46,
    SpoofVerdictLow = 47,
    ScoreInRange = 48,
    Ignored = 49, // the rule goes on as if the expression were not there
    AlwaysFalse50 = 50,
    EqualsAndRemember = 51,
    PageTextWordLists = 52,
    RelativePhpAction = 54,
    AlwaysFalse55 = 55,
    TextAsImages = 57,
    HttpsCredentialForm = 58,
    PopupScript = 59,
    HostInSafeList = 60,
    DomainMatchesTitle = 61,
    FlashOnlyPage = 63,
    SingleInputForm = 64,
    HiddenEmailForm = 65,
    Ignored66 = 66,
    TermsOnPage = 67,
};

} // namespace hexpane
