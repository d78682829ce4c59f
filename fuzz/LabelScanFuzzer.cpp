#include "base/text/Characters.h"
#include "base/text/Url.h"
#include "fuzz/FuzzInput.h"
#include "phishing/page/HtmlTextStats.h"

#include <algorithm>

// The input is a body's HTML.
namespace hexpane::fuzz {
namespace {

size_t Occurrences(std::wstring_view text, std::wstring_view part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring_view::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Each action is read as the browser reads it: without tabs and line breaks, and with "\" for "/" in some places.
// Taken that way, what is left of it stands in the HTML.
std::wstring Plain(std::wstring_view text)
{
    std::wstring plain;
    for (const wchar_t unit : text) {
        if (unit != L'\t' && unit != L'\n' && unit != L'\r')
            plain += unit == L'\\' ? L'/' : unit;
    }
    return plain;
}

std::vector<HtmlFormText> Scan(const std::wstring& html, std::wstring_view pageUrl, std::wstring& labels)
{
    std::vector<HtmlFormText> forms;
    HtmlTextStats scan(forms, pageUrl);
    scan.Process(html);
    labels = scan.GetText();

    // Nothing is made up, and no text labels two fields.
    Require(labels.size() <= html.size());
    Require(scan.GetFieldCount() <= Occurrences(html, L"<input") && forms.size() <= Occurrences(html, L"<form"));
    Require(labels.empty() || (labels.front() == L' ' && std::ranges::any_of(labels, IsLetter)));
    Require(std::ranges::none_of(labels, [](wchar_t unit) { return unit < L' '; }));
    Require(scan.GetFieldCount() == 0 || scan.HasUnlabelledField() || !labels.empty());

    // Every label behind the first form's tag belongs to one form. Reading an action again changes nothing.
    std::wstring ofForms;
    for (const HtmlFormText& form : forms) {
        ofForms += form.m_Labels;
        Require(ReadReference(form.m_Action, pageUrl) == form.m_Action);
    }
    Require(labels.ends_with(ofForms));
    return forms;
}

void Run(const std::wstring& html)
{
    // On a page without hosts an action is only trimmed and rid of tabs and line breaks.
    std::wstring labels;
    const std::vector<HtmlFormText> written = Scan(html, L"about:blank", labels);
    const std::wstring plainHtml = Plain(html);
    for (const HtmlFormText& form : written)
        Require(plainHtml.find(Plain(form.m_Action)) != std::wstring::npos);

    // On a web page the same actions read as the page reads them, with the same labels.
    for (const std::wstring_view pageUrl : {L"http://a.test/b/c", L"https://a.test/"}) {
        std::wstring onPage;
        const std::vector<HtmlFormText> forms = Scan(html, pageUrl, onPage);
        Require(onPage == labels && forms.size() == written.size());
        for (size_t i = 0; i < forms.size(); ++i)
            Require(forms[i].m_Labels == written[i].m_Labels &&
                    forms[i].m_Action == ReadReference(written[i].m_Action, pageUrl));
    }

    // What stands in front, closed and without text, changes nothing.
    std::wstring again;
    Require(Scan(L"<script>a<input></script><b title='<input>'>" + html, L"about:blank", again) == written &&
            again == labels);
}

} // namespace
} // namespace hexpane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hexpane::fuzz::Run(hexpane::fuzz::AsText({data, size}));
    return 0;
}
