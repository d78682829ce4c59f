#include "phishing/page/HtmlTextStats.h"

#include "base/text/Characters.h"
#include "base/text/Url.h"

#include <algorithm>

namespace hexpane {
namespace {

using namespace std::string_view_literals;

constexpr size_t kNotFound = std::wstring_view::npos;
constexpr wchar_t kDelete = 0x7F;
constexpr wchar_t kLastControl = 0x9F;

struct Entity {
    std::wstring_view name;
    wchar_t character;
};
constexpr Entity kEntities[] = {
    {L"&nbsp;", L' '}, {L"&amp;", L'&'}, {L"&quot;", L'"'}, {L"&lt;", L'<'}, {L"&gt;", L'>'},
};

// Elements whose content nobody reads.
struct HiddenElement {
    std::wstring_view start;
    std::wstring_view end;
};
constexpr HiddenElement kHiddenElements[] = {
    {L"<script", L"</script>"},
    {L"<style", L"</style>"},
    {L"<noscript", L"</noscript>"},
};

constexpr std::wstring_view kInputsWithoutEntry[] = {
    L"button", L"checkbox", L"hidden", L"image", L"radio", L"reset", L"submit",
};

bool IsControl(wchar_t unit)
{
    return unit < L' ' || (unit >= kDelete && unit <= kLastControl);
}

// The length of the text in front that goes into a run as it is: words with single blanks between them.
size_t PlainLength(std::wstring_view html)
{
    wchar_t previous = L' ';
    size_t length = 0;
    for (const wchar_t unit : html) {
        // One test for all of them, since a branch on each blank would mostly be guessed wrong.
        const int special = int{unit < L' '} | int{unit == L'<'} | int{unit == L'&'} | int{unit >= kDelete} |
                            (int{unit == L' '} & int{previous == L' '});
        if (special && (unit <= kLastControl || IsWhitespace(unit)))
            break;
        previous = unit;
        ++length;
    }
    return length;
}

bool HasLetter(std::wstring_view text)
{
    return std::ranges::any_of(text, IsLetter);
}

// Most tags differ from a prefix in their first letter, which this finds without a call.
bool Begins(std::wstring_view tag, std::wstring_view prefix)
{
    return tag.size() >= prefix.size() && tag[1] == prefix[1] && std::equal(prefix.begin(), prefix.end(), tag.begin());
}

// Whether the tag is `start` with attributes or without.
bool Opens(std::wstring_view tag, std::wstring_view start)
{
    return Begins(tag, start) && (tag[start.size()] == L'>' || tag[start.size()] == L' ');
}

bool IsBlockTag(std::wstring_view tag)
{
    if (tag[1] == L'/')
        return tag == L"</p>"sv || tag == L"</div>"sv || tag == L"</br>"sv || tag == L"</tr>"sv;
    return Opens(tag, L"<p") || Opens(tag, L"<div") || Opens(tag, L"<br") || Opens(tag, L"<tr");
}

// The position of the first ">" outside quotes.
size_t FindTagEnd(std::wstring_view html)
{
    for (auto next = html.begin(); next != html.end(); ++next) {
        if (*next == L'>')
            return next - html.begin();
        if (*next == L'"' || *next == L'\'') {
            next = std::find(next + 1, html.end(), *next);
            if (next == html.end())
                break;
        }
    }
    return kNotFound;
}

bool SkipPast(std::wstring_view& html, std::wstring_view endTag)
{
    const size_t found = html.find(endTag);
    if (found != kNotFound)
        html.remove_prefix(found + endTag.size());
    return found != kNotFound;
}

} // namespace

void HtmlTextStats::Process(std::wstring_view html)
{
    while (!html.empty()) {
        if (html.front() == L'<')
            ReadTag(html);
        else if (html.front() == L'&')
            ReadEntity(html);
        else
            ReadText(html);
    }
}

// Takes some words, or one character of the space between words.
void HtmlTextStats::ReadText(std::wstring_view& html)
{
    const size_t length = PlainLength(html);
    if (length != 0)
        m_run.append(html.substr(0, length));
    else if (!m_run.empty() && m_run.back() != L' ')
        m_run.push_back(IsControl(html.front()) ? L' ' : html.front());
    html.remove_prefix(std::max<size_t>(length, 1));
}

// An entity also ends at a "<", which then starts no tag.
void HtmlTextStats::ReadEntity(std::wstring_view& html)
{
    const auto end = std::ranges::find_if(html, [](wchar_t unit) { return unit == L';' || unit == L'<'; });
    const std::wstring_view name = html.substr(0, end - html.begin() + 1);
    html.remove_prefix(name.size());

    const auto* entity = std::ranges::find(kEntities, name, &Entity::name);
    if (entity != std::end(kEntities))
        m_run.push_back(entity->character);
}

void HtmlTextStats::ReadTag(std::wstring_view& html)
{
    const size_t end = FindTagEnd(html);
    if (end == kNotFound) {
        html = {};
        return;
    }
    const std::wstring_view tag = html.substr(0, end + 1);
    html.remove_prefix(tag.size());

    if (!m_run.empty() && !IsWhitespace(m_run.back()))
        m_run.push_back(L' ');

    for (const HiddenElement& element : kHiddenElements) {
        if (Begins(tag, element.start) && !SkipPast(html, element.end))
            html = {};
    }
    if (IsBlockTag(tag))
        EndBlock();
    else
        HandleFieldTag(tag, html);
}

void HtmlTextStats::EndBlock()
{
    if (std::ranges::any_of(m_run, [](wchar_t unit) { return unit != L' '; }))
        m_pending.swap(m_run);
    m_run.clear();
}

void HtmlTextStats::HandleFieldTag(std::wstring_view tag, std::wstring_view& html)
{
    if (Opens(tag, L"<form")) {
        m_forms.push_back(
            {.m_Labels = {}, .m_Action = ReadReference(std::wstring(GetAttributeValue(tag, L"action=")), m_pageUrl)});
    } else if (Opens(tag, L"<input")) {
        if (std::ranges::count(kInputsWithoutEntry, GetAttributeValue(tag, L"type=")) == 0) {
            ++m_fieldCount;
            FlushLabel();
        }
    } else if (Opens(tag, L"<select")) {
        FlushLabel();
        SkipOptions(html);
    }
}

// A search that has failed once is not made again: a page of selects without an end would take quadratic time.
void HtmlTextStats::SkipOptions(std::wstring_view& html)
{
    if (!m_noSelectEndLeft)
        m_noSelectEndLeft = !SkipPast(html, L"</select>");
}

void HtmlTextStats::FlushLabel()
{
    if (HasLetter(m_run)) {
        AddLabel(m_run);
    } else {
        if (HasLetter(m_pending))
            AddLabel(m_pending);
        else
            m_unlabelledField = true;
        m_pending.clear();
    }
    m_run.clear();
}

void HtmlTextStats::AddLabel(std::wstring_view label)
{
    m_labels.append(1, L' ').append(label);
    if (!m_forms.empty())
        m_forms.back().m_Labels.append(1, L' ').append(label);
}

// A value without quotes at the end of the tag keeps the ">".
std::wstring_view HtmlTextStats::GetAttributeValue(std::wstring_view tag, std::wstring_view nameAndEquals)
{
    const size_t found = tag.find(nameAndEquals);
    if (found == kNotFound)
        return {};

    std::wstring_view value = tag.substr(found + nameAndEquals.size());
    wchar_t end = L' ';
    if (value.starts_with(L'"') || value.starts_with(L'\'')) {
        end = value.front();
        value.remove_prefix(1);
    }
    value = value.substr(0, value.find(end));

    if (value.ends_with(L"\">"))
        value.remove_suffix(2);
    if (value.ends_with(L'"'))
        value.remove_suffix(1);
    return value;
}

} // namespace hexpane
