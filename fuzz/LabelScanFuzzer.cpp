#include "base/text/Characters.h"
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

void Run(const std::wstring& html)
{
    std::vector<HtmlFormText> forms;
    HtmlTextStats scan(forms);
    scan.Process(html);
    const std::wstring& labels = scan.GetText();

    // Nothing is made up, and no text labels two fields.
    Require(labels.size() <= html.size());
    Require(scan.GetFieldCount() <= Occurrences(html, L"<input") && forms.size() <= Occurrences(html, L"<form"));
    Require(labels.empty() || (labels.front() == L' ' && std::ranges::any_of(labels, IsLetter)));
    Require(std::ranges::none_of(labels, [](wchar_t unit) { return unit < L' '; }));
    Require(scan.GetFieldCount() == 0 || scan.HasUnlabelledField() || !labels.empty());

    // Every label behind the first form's tag belongs to one form.
    std::wstring ofForms;
    for (const HtmlFormText& form : forms) {
        ofForms += form.m_Labels;
        Require(html.find(form.m_Action) != std::wstring::npos);
    }
    Require(labels.ends_with(ofForms));

    // What stands in front, closed and without text, changes nothing.
    std::vector<HtmlFormText> sameForms;
    HtmlTextStats again(sameForms);
    again.Process(L"<script>a<input></script><b title='<input>'>" + html);
    Require(again.GetText() == labels && sameForms == forms);
}

} // namespace
} // namespace hexpane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hexpane::fuzz::Run(hexpane::fuzz::AsText({data, size}));
    return 0;
}
