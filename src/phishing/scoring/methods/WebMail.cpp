/*
 * Connects the web mail methods to the remembered site. WebMailPage and EqualsAndRemember write
 * it, while WebMailPage and ReferrerWhitelisted read it, so a page can later be recognised by the
 * mail site it was reached from. There is one place in the store, so each new site replaces the
 * last.
 */
#include "phishing/config/Configuration.h"
#include "phishing/page/PageAnalysisData.h"
#include "phishing/scoring/methods/ComplexMethods.h"
#include "phishing/scoring/methods/RememberedSite.h"
#include "phishing/scoring/methods/WebMailVocabulary.h"

namespace hexpane::ComplexMethods {
namespace {

std::wstring ButtonAndLinkText(const CPageAnalysisData& page)
{
    std::wstring joined;
    for (const auto* texts : {&page.m_ButtonTexts, &page.m_LinkTexts}) {
        // The space in front keeps the last word of one text from running into the next.
        for (const std::wstring& text : *texts)
            joined.append(1, L' ').append(text);
    }
    return joined;
}

} // namespace

void WebMailPage(const Input& input, Finding& finding)
{
    if (!input.configuration.m_bLiveMode)
        return;

    const std::wstring_view url = input.page.m_PageUrl.m_urlLower;
    // A remembered site matches without a look at its words and without another write to the
    // settings.
    if (IsSiteRemembered(url)) {
        finding.Match();
    } else if (IsWebMailVocabulary(input.page.m_TextData.m_BodyTextLower, ButtonAndLinkText(input.page), url)) {
        RememberSite(url);
        finding.Match();
    }
}

void ReferrerWhitelisted(const Input& input, Finding& finding)
{
    finding.MatchIf(input.configuration.m_bLiveMode && IsSiteRemembered(input.page.m_Referrer));
}

void EqualsAndRemember(const Input& input, Finding& finding)
{
    Equals(input, finding);
    if (finding.IsMatched() && input.field.kind == AnalysisFieldValue::Kind::Text)
        RememberSiteKey(input.field.text);
}

} // namespace hexpane::ComplexMethods
