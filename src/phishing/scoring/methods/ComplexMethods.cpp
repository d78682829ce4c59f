/*
 * Translates the method id of an expression into the function that carries it out. The functions
 * share one signature, so the caller can run whichever it gets with an Input and a Finding, but
 * has to check for null first. The lookup keeps no state, and the same id gives the same function
 * each time.
 */
#include "phishing/scoring/methods/ComplexMethods.h"

namespace hexpane::ComplexMethods {

Method FindMethod(MethodId id)
{
    // There is no default label, so a compiler that checks switches over enums can point out an id
    // that was added without a case here. The enum has a fixed underlying type, so a byte without
    // a name is still a valid value and simply passes the switch.
    switch (id) {
    case MethodId::GreaterThan:
        return GreaterThan;
    case MethodId::IsTrue:
        return IsTrue;
    case MethodId::Equals:
        return Equals;
    case MethodId::TrustedWordMatch:
        return TrustedWordMatch;
    case MethodId::EndsWith:
        return EndsWith;
    case MethodId::ContainsAtLeast:
        return ContainsAtLeast;
    case MethodId::Contains:
        return Contains;
    // Serves several lists, chosen by the operand. The safe list is not among them and is reached
    // only through HostInSafeList.
    case MethodId::HostInList:
        return HostInList;
    case MethodId::CredentialInputs:
        return CredentialInputs;
    case MethodId::ContainsWord:
        return ContainsWord;
    case MethodId::DomainMatchesCopyright:
        return DomainMatchesCopyright;
    case MethodId::WordsPerInput:
        return WordsPerInput;
    case MethodId::InputDensity:
        return InputDensity;
    case MethodId::ImageStatisticShare:
        return ImageStatisticShare;
    case MethodId::WebMailPage:
        return WebMailPage;
    case MethodId::PageSignatureMatch:
        return PageSignatureMatch;
    case MethodId::EncodedScript:
        return EncodedScript;
    case MethodId::SavedPage:
        return SavedPage;
    case MethodId::IndicatorNotMatched:
        return IndicatorNotMatched;
    case MethodId::StartsWith:
        return StartsWith;
    case MethodId::NormalizedContains:
        return NormalizedContains;
    case MethodId::RedirectToTrustedSite:
        return RedirectToTrustedSite;
    case MethodId::LessThan:
        return LessThan;
    case MethodId::IndicatorMatched:
        return IndicatorMatched;
    case MethodId::ImageAreaRatio:
        return ImageAreaRatio;
    case MethodId::SameHostLinkShare:
        return SameHostLinkShare;
    case MethodId::TextSizedImages:
        return TextSizedImages;
    case MethodId::ReferrerWhitelisted:
        return ReferrerWhitelisted;
    case MethodId::SpoofVerdictHigh:
        return SpoofVerdictHigh;
    case MethodId::SpoofVerdictLow:
        return SpoofVerdictLow;
    case MethodId::ScoreInRange:
        return ScoreInRange;
    case MethodId::EqualsAndRemember:
        return EqualsAndRemember;
    case MethodId::PageTextWordLists:
        return PageTextWordLists;
    case MethodId::RelativePhpAction:
        return RelativePhpAction;
    case MethodId::TextAsImages:
        return TextAsImages;
    case MethodId::HttpsCredentialForm:
        return HttpsCredentialForm;
    case MethodId::PopupScript:
        return PopupScript;
    case MethodId::HostInSafeList:
        return HostInSafeList;
    case MethodId::DomainMatchesTitle:
        return DomainMatchesTitle;
    case MethodId::FlashOnlyPage:
        return FlashOnlyPage;
    case MethodId::SingleInputForm:
        return SingleInputForm;
    case MethodId::HiddenEmailForm:
        return HiddenEmailForm;
    case MethodId::TermsOnPage:
        return TermsOnPage;
    // These ids are known and give a real method, which leaves the expression unmatched. Returning
    // null instead would put them together with the ignored ids.
    case MethodId::AlwaysFalse:
    case MethodId::AlwaysFalse50:
    case MethodId::AlwaysFalse55:
        return AlwaysFalse;
    // Named ids without a method. They get the same null as a byte without a name, so a caller
    // that treats the two differently must look at the id as well.
    case MethodId::Ignored:
    case MethodId::Ignored66:
        break;
    }
    // Reached by the ignored ids and by values that have no name, such as 7 or 20.
    return nullptr;
}

} // namespace hexpane::ComplexMethods
