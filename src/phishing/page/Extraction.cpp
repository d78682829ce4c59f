#include "phishing/page/Extraction.h"

#include "base/diagnostics/Trace.h"
#include "base/platform/ScopeExit.h"
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "base/url/UrlReading.h"
#include "phishing/config/Configuration.h"
#include "phishing/page/Saturate.h"
#include "phishing/url/UrlParser.h"
#include "phishing/url/UrlUtilities.h"

#include <map>

namespace hexpane {
namespace {

constexpr size_t kShortestEmail = 3;
constexpr size_t kLongestEmail = 80;

// Many forms with one action all get the same labels. Once they have got so many characters the rest get none, or a
// page could ask for memory in proportion to the square of its size.
constexpr size_t kMaxMatchedLabelUnits = 1024 * 1024;

// How many HTML forms from the first on have the same labels, up to the limit.
uint32_t SameLabels(std::span<const HtmlFormText> htmlForms, uint32_t limit)
{
    uint32_t same = 1;
    while (same < limit && htmlForms[same].m_Labels == htmlForms.front().m_Labels)
        ++same;
    return same;
}

// A record of forms that are alike takes the labels of as many HTML forms, and splits where those differ.
void MatchFormsByPosition(std::vector<FormRecord>& forms, std::span<const HtmlFormText> htmlForms)
{
    std::vector<FormRecord> matched;
    matched.reserve(forms.size());
    for (FormRecord& form : forms) {
        const uint32_t alike = form.m_nAlike;
        if (SameLabels(htmlForms, alike) == alike) {
            form.m_FormText = htmlForms.front().m_Labels;
            matched.push_back(std::move(form));
        } else {
            for (uint32_t done = 0; done < alike;) {
                FormRecord& piece = matched.emplace_back(form);
                piece.m_nAlike = SameLabels(htmlForms.subspan(done), alike - done);
                piece.m_FormText = htmlForms[done].m_Labels;
                done += piece.m_nAlike;
            }
        }
        htmlForms = htmlForms.subspan(alike);
    }
    forms = std::move(matched);
}

void MatchFormsByAction(std::vector<FormRecord>& forms, std::span<const HtmlFormText> htmlForms)
{
    std::map<std::wstring_view, std::wstring_view> labelsByAction;
    for (const HtmlFormText& htmlForm : htmlForms)
        labelsByAction[htmlForm.m_Action] = htmlForm.m_Labels;

    size_t given = 0;
    for (size_t i = 0; i < forms.size(); ++i) {
        const auto found = labelsByAction.find(forms[i].m_Action);
        if (found == labelsByAction.end())
            continue;
        // The form that goes beyond the limit still gets its labels.
        const size_t length = found->second.size();
        const uint32_t alike = forms[i].m_nAlike;
        const uint32_t taking =
            length == 0 ? alike
                        : static_cast<uint32_t>(std::min<size_t>(alike, (kMaxMatchedLabelUnits - given) / length + 1));
        if (taking < alike) {
            FormRecord rest = forms[i];
            rest.m_nAlike = alike - taking;
            forms[i].m_nAlike = taking;
            forms[i].m_FormText = found->second;
            forms.insert(forms.begin() + static_cast<ptrdiff_t>(i) + 1, std::move(rest));
            return;
        }
        forms[i].m_FormText = found->second;
        given += length * taking;
        if (given > kMaxMatchedLabelUnits)
            return;
    }
}

} // namespace

void ProcessBodyText(std::wstring_view bodyText, TextData& text, const Configuration& configuration)
{
    text.m_BodyText = StringUtilities::CollapseWhitespace(bodyText, false);
    if (text.m_BodyText.empty())
        return;
    text.m_BodyTextLower = StringUtilities::ToLower(text.m_BodyText);

    uint32_t lineBreaks = 0;
    uint32_t words = 0;
    text.m_BodyWords.Init(text.m_BodyText.size());
    HashWords(text.m_BodyTextLower, text.m_BodyWords, lineBreaks, words, false);
    text.m_nLineBreaks = Saturate<int32_t>(lineBreaks);
    text.m_nWordCount = Saturate<int32_t>(words);
    text.m_nBodyWordEntries = static_cast<uint32_t>(text.m_BodyWords.Count());

    configuration.m_copyrightWords.FindInText(text.m_BodyWords, text.m_CopyrightOwnerWords, text.m_BodyTextLower,
                                              text.m_CopyrightOwners);
}

void ProcessLabels(CPageAnalysisData& page)
{
    TextData& text = page.m_TextData;
    HtmlTextStats scan(text.m_HtmlForms, page.m_PageUrl.m_urlLower);
    scan.Process(text.m_BodyHtml);

    text.m_LabelText = scan.GetText();
    text.m_LabelTextLower = StringUtilities::ToLower(text.m_LabelText);
    text.m_LabelWords = HashWords(text.m_LabelTextLower, false);
    text.m_nEntryFields = scan.GetFieldCount();
    text.m_bUnlabelledField = scan.HasUnlabelledField();
    MatchFormList(page.m_Forms, text.m_HtmlForms);
}

void MatchFormList(std::vector<FormRecord>& forms, std::span<const HtmlFormText> htmlForms)
{
    if (CountForms(forms) == htmlForms.size())
        MatchFormsByPosition(forms, htmlForms);
    else if (!forms.empty())
        MatchFormsByAction(forms, htmlForms);
}

// A relative action takes its host from the web URL that it makes with the page's, as it takes its scheme:
// "//x.test/a.php" posts to x.test. One that makes no web URL (mailto:) keeps the page's host, and one whose host the
// browser cannot read ("//1.2.3.4.5/a.php") posts nowhere, so it has none.
void ReadFormAction(FormRecord& form, const UrlData& pageUrl)
{
    form.m_Action = ReadReference(std::move(form.m_Action), pageUrl.m_urlLower);
    if (form.m_Action.empty())
        return;

    UrlParser parser;
    if (IsHttpUrl(form.m_Action)) {
        if (!parser.parse(form.m_Action))
            return;
        form.m_ActionHost = IsUrlTheBrowserGoesTo(form.m_Action) ? parser.GetHost() : std::wstring_view();
    } else {
        form.m_ActionHost = pageUrl.m_host;
        std::wstring combined;
        if (!CombineUrl(pageUrl.m_urlLower, form.m_Action, combined) || !parser.parse(combined))
            return;
        if (IsHttpUrl(combined))
            form.m_ActionHost = IsUrlTheBrowserGoesTo(combined) ? parser.GetHost() : std::wstring_view();
    }
    form.m_ActionScheme = parser.GetScheme();
    form.m_ActionExtension = parser.GetExtension();
}

void AddHiddenInput(FormRecord& form, std::wstring name, std::wstring value)
{
    if (!form.m_bHiddenEmail && IsEmailLike(value)) {
        form.m_HiddenEmail = value;
        form.m_bHiddenEmail = true;
    }

    // The two lists stay side by side even when memory runs out between them.
    const ScopeExit align([&] { form.m_HiddenNames.resize(form.m_HiddenValues.size()); });
    form.m_HiddenNames.push_back(std::move(name));
    form.m_HiddenValues.push_back(std::move(value));
}

bool IsEmailLike(std::wstring_view text)
{
    if (text.size() < kShortestEmail || text.size() > kLongestEmail) {
        Trace(Severity::Information, L"A text of {} characters is no e-mail address", text.size());
        return false;
    }
    const size_t at = text.find(L'@');
    const size_t dot = text.rfind(L'.');
    return at != 0 && at < dot && dot < text.size() - 1;
}

void FinishForm(FormRecord& form, CPageAnalysisData& page)
{
    const int64_t typedInputs = int64_t{form.m_nPasswordInputs} + form.m_nTextInputs;
    form.m_bHasInputs = form.m_nSelects > 0 || form.m_nTextAreas > 0 || typedInputs > 0;
    form.m_bCredentialForm = typedInputs > 1;
    if (form.m_bCredentialForm)
        Trace(Severity::Information, L"A form has {} text and password inputs", typedInputs);

    page.m_nFormsWithInputs += form.m_bHasInputs;
    page.m_nPasswordForms += form.m_nPasswordInputs > 0;
}

void ReadWrittenUrls(std::vector<std::wstring>& urls)
{
    for (std::wstring& url : urls)
        url = ReadWrittenUrl(std::move(url));
}

void SetBackgroundImage(CPageAnalysisData& page, std::wstring image)
{
    image = ReadWrittenUrl(std::move(image));
    if (const size_t dot = image.rfind(L'.'); dot != std::wstring::npos) {
        page.m_BackgroundImageExtension = image.substr(dot + 1);
        page.m_BackgroundImage = std::move(image);
    }
}

// A reference that names no host, once read, is fetched from the page's own: only a scheme or "//" can name another,
// and ReadHostReference has given a host behind "//" the page's scheme. Joining it with the page's URL could give no
// other host, only fail where the join or the parse of a long URL does, and then the icon would seem to have none.
// The browser fetches an icon over http and https only (not mailto:, ws:, ftp: or file: from a web page), and nothing
// from a host that it refuses.
void SetFavicon(CPageAnalysisData& page, std::wstring_view written)
{
    const std::wstring url = ReadHostReference(std::wstring(written), page.m_PageUrl.m_urlLower);
    if (url.empty())
        return;
    const UrlReading read = ReadUrl(url, {}, UrlExtent::Authority);
    if (read.schemeKind == SchemeKind::None && !read.authority) {
        page.m_FaviconHost = page.m_PageUrl.m_hostLower;
        return;
    }
    const std::wstring_view scheme = std::wstring_view(url).substr(read.scheme.begin, read.scheme.size());
    const bool isWeb = IsSchemeNamed(scheme, L"http") || IsSchemeNamed(scheme, L"https");
    UrlParser parser;
    page.m_FaviconHost =
        isWeb && IsUrlTheBrowserGoesTo(url) && parser.parse(url) ? parser.GetHost() : std::wstring_view();
}

} // namespace hexpane
