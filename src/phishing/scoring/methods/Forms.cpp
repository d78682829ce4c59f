/*
 * Judges a page by its forms: what they ask for, where they send it and what they carry in hidden
 * fields. The methods go through the form records of the page and do not read the expression's
 * field. Several of them stop at the first record that fits, through FindForm. SingleInputForm
 * also depends on indicators that were evaluated before it, and RedirectToTrustedSite on the
 * configured trusted sites.
 */
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "phishing/config/Configuration.h"
#include "phishing/page/PageAnalysisData.h"
#include "phishing/scoring/methods/Compare.h"
#include "phishing/scoring/methods/ComplexMethods.h"
#include "phishing/url/UrlParser.h"
#include "phishing/url/UrlUtilities.h"

#include <fmt/xchar.h>

#include <algorithm>

namespace hexpane::ComplexMethods {
namespace {

int64_t TypedInputs(const FormRecord& form)
{
    // Widens the first count before adding, so that large counts from a page cannot overflow the
    // sum.
    return int64_t{form.m_nTextInputs} + form.m_nPasswordInputs;
}

const FormRecord* FindForm(const Input& input, const auto& wanted)
{
    // The pointer leads into the page's own records and is valid only as long as they are. It is
    // null when no form fits.
    const auto form = std::ranges::find_if(input.page.m_Forms, wanted);
    return form == input.page.m_Forms.end() ? nullptr : &*form;
}

// The value stays in the record as the page wrote it; the browser that follows it reads it as a URL.
bool LeadsToTrustedSite(std::wstring_view value, const Configuration& configuration, std::wstring& name)
{
    const std::wstring url = ReadWrittenUrl(std::wstring(value));
    UrlParser parser;
    // The order matters: GetHost is read only after a successful parse, and the name is filled in
    // only by the lookup at the end.
    return IsHttpUrl(url) && IsUrlTheBrowserGoesTo(url) && parser.parse(url) &&
           configuration.m_trustedDomainSites.ContainsHost(parser.GetHost(), name);
}

} // namespace

// Inputs that lie outside every form count too: a script can send them.
void CredentialInputs(const Input& input, Finding& finding)
{
    int64_t inForms = 0;
    for (const FormRecord& form : input.page.m_Forms) {
        // One credential form settles the answer, and the found number is then that form's own
        // count and not the page's.
        if (form.m_bCredentialForm) {
            finding.SetFound(fmt::to_wstring(TypedInputs(form)));
            finding.Match();
            return;
        }
        // A record counts as often as its m_nAlike says. If the page has 5 inputs and its one
        // record has 2 with an m_nAlike of 2, the forms account for 4, so the expression matches
        // with 5 as the found value.
        inForms += TypedInputs(form) * form.m_nAlike;
    }

    const int64_t onPage = int64_t{input.page.m_nTextInputs} + input.page.m_nPasswordInputs;
    if (onPage > inForms) {
        finding.SetFound(fmt::to_wstring(onPage));
        finding.Match();
    }
}

void RelativePhpAction(const Input& input, Finding& finding)
{
    const auto postsToScriptBeside = [](const FormRecord& form) {
        // An action that begins with neither "http" nor "/" is taken as relative to the page:
        // "login.php" matches, "/login.php" does not.
        return form.m_bCredentialForm && form.m_ActionExtension == L"php" &&
               !Compare::StartsWith(form.m_Action, L"http") && !Compare::StartsWith(form.m_Action, L"/");
    };
    if (const FormRecord* const form = FindForm(input, postsToScriptBeside))
        finding.Match(form->m_Action);
}

void HttpsCredentialForm(const Input& input, Finding& finding)
{
    const auto isSecure = [](const FormRecord& form) {
        return form.m_bCredentialForm && form.m_ActionScheme == L"https";
    };
    if (const FormRecord* const form = FindForm(input, isSecure)) {
        finding.SetFound(form->m_Action);
        finding.Match();
    }
}

void HiddenEmailForm(const Input& input, Finding& finding)
{
    // A hidden address alone is not enough; the form must have inputs as well.
    const auto mailsItsInputs = [](const FormRecord& form) { return form.m_bHasInputs && form.m_bHiddenEmail; };
    if (const FormRecord* const form = FindForm(input, mailsItsInputs))
        finding.Match(form->m_Action + L" | " + form->m_HiddenEmail);
}

// A log-in that asks for one thing a page. The operand's list names indicators, of which one must have matched.
void SingleInputForm(const Input& input, Finding& finding)
{
    const auto isMatched = [&](const std::wstring& text) { return input.IsMatched(StringUtilities::ToInt(text)); };
    // An empty operand list names no indicator and so ends here without a match. A credential form
    // on the page rules the method out too.
    if (std::ranges::none_of(input.operand.lists[0], isMatched) || FindForm(input, &FormRecord::m_bCredentialForm))
        return;

    // Forms without typed inputs are skipped, and the first one that has some decides alone.
    // Counts of 0, 1, 2 match; 0, 2, 1 do not.
    const FormRecord* const first = FindForm(input, [](const FormRecord& form) { return TypedInputs(form) != 0; });
    finding.MatchIf(first && TypedInputs(*first) == 1);
}

// Of several such fields the last gives the name.
void RedirectToTrustedSite(const Input& input, Finding& finding)
{
    std::wstring name;
    for (const FormRecord& form : input.page.m_Forms) {
        // Names and values belong together by index, so the shorter list sets the limit and
        // neither is read past its end.
        const size_t fields = std::min(form.m_HiddenNames.size(), form.m_HiddenValues.size());
        for (size_t i = 0; i < fields && !input.stop.IsRequested(); ++i) {
            // The name is tested first, which spares parsing the value of each unrelated hidden
            // field.
            if (Compare::Contains(form.m_HiddenNames[i], L"redirect") &&
                LeadsToTrustedSite(form.m_HiddenValues[i], input.configuration, name))
                finding.Match(name);
        }
    }
}

} // namespace hexpane::ComplexMethods
