#pragma once

#include "phishing/scoring/methods/Method.h"

// The detection methods, by the file that holds them.
namespace hexpane::ComplexMethods {

// Null for an id that has no method.
Method FindMethod(MethodId id);

// Comparisons.cpp: the field against the operand
void GreaterThan(const Input& input, Finding& finding);
void LessThan(const Input& input, Finding& finding);
void IsTrue(const Input& input, Finding& finding);
void Equals(const Input& input, Finding& finding);
void Contains(const Input& input, Finding& finding);
void ContainsWord(const Input& input, Finding& finding);
void ContainsAtLeast(const Input& input, Finding& finding);
void StartsWith(const Input& input, Finding& finding);
void EndsWith(const Input& input, Finding& finding);
void AlwaysFalse(const Input& input, Finding& finding);

// Domains.cpp: whose site the page is on, and whose it claims to be
void TrustedWordMatch(const Input& input, Finding& finding);
void HostInList(const Input& input, Finding& finding);
void HostInSafeList(const Input& input, Finding& finding);
void DomainMatchesTitle(const Input& input, Finding& finding);
void DomainMatchesCopyright(const Input& input, Finding& finding);
void SpoofVerdictHigh(const Input& input, Finding& finding);
void SpoofVerdictLow(const Input& input, Finding& finding);

// Words.cpp
void NormalizedContains(const Input& input, Finding& finding);
void PageTextWordLists(const Input& input, Finding& finding);
void TermsOnPage(const Input& input, Finding& finding);

// WebMail.cpp: the user's mail site, and pages reached from it
void WebMailPage(const Input& input, Finding& finding);
void ReferrerWhitelisted(const Input& input, Finding& finding);
void EqualsAndRemember(const Input& input, Finding& finding);

// Forms.cpp
void CredentialInputs(const Input& input, Finding& finding);
void RelativePhpAction(const Input& input, Finding& finding);
void HttpsCredentialForm(const Input& input, Finding& finding);
void HiddenEmailForm(const Input& input, Finding& finding);
void SingleInputForm(const Input& input, Finding& finding);
void RedirectToTrustedSite(const Input& input, Finding& finding);

// Source.cpp: how the page was made
void EncodedScript(const Input& input, Finding& finding);
void PopupScript(const Input& input, Finding& finding);
void SavedPage(const Input& input, Finding& finding);
void FlashOnlyPage(const Input& input, Finding& finding);

// Images.cpp: text that is shown as pictures, to keep it from being read
void TextSizedImages(const Input& input, Finding& finding);
void TextAsImages(const Input& input, Finding& finding);

// Statistics.cpp
void WordsPerInput(const Input& input, Finding& finding);
void InputDensity(const Input& input, Finding& finding);
void ImageStatisticShare(const Input& input, Finding& finding);
void ImageAreaRatio(const Input& input, Finding& finding);
void SameHostLinkShare(const Input& input, Finding& finding);
void PageSignatureMatch(const Input& input, Finding& finding);
void IndicatorMatched(const Input& input, Finding& finding);
void IndicatorNotMatched(const Input& input, Finding& finding);
void ScoreInRange(const Input& input, Finding& finding);

// The places in a text where words seem to be missing.
size_t CountTextGaps(std::wstring_view text);

} // namespace hexpane::ComplexMethods
