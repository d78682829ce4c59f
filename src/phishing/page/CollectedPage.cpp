// Reads the groups of a collected string, in the order in which ZPEX_CHROME.JS writes them. The format has no version:
// the two must change together. Once the reader has failed, the steps that are left run on nothing.

#include "base/diagnostics/ExecutionTimeTrace.h"
#include "base/platform/ScopeExit.h"
#include "base/text/StringUtilities.h"
#include "phishing/page/BstrFieldReader.h"
#include "phishing/page/Extraction.h"
#include "phishing/page/InputType.h"
#include "phishing/page/Saturate.h"

#include <algorithm>

namespace hexpane {
namespace {

using StringUtilities::AppendWithSpace;
using StringUtilities::CollapseWhitespace;
using StringUtilities::ToLower;

constexpr bool kLowerCase = true;
constexpr bool kCaseKept = false;
// A form takes at least these 17 units, so ReadForms can cap its allocation by the units left.
constexpr size_t kShortestForm = std::wstring_view(L"S4`FORM`S``#`#`#`").size();
constexpr std::wstring_view kOwnScriptStart = L"function zpexcollect";

// The name and value are views of the collected string, as in the objects below, so they are good
// only while it stays in place. "S4`INPT`S1`q`S2`hi`S4`text`" gives the name q, the value hi and a
// type parsed from "text".
struct InputObject {
    bool Read(BstrFieldReader& reader)
    {
        std::wstring_view typeName;
        if (!reader.ReadGroupText(L"INPT", name) || !reader.ReadText(value) || !reader.ReadText(typeName))
            return false;
        type = ParseInputType(ToLower(typeName));
        return true;
    }

    std::wstring_view name;
    std::wstring_view value;
    InputType type = InputType::Text;
};

struct ImageObject {
    bool Read(BstrFieldReader& reader)
    {
        return reader.ReadGroupText(L"IMAG", source) && reader.ReadNumber(width) && reader.ReadNumber(height);
    }

    std::wstring_view source;
    int32_t width = 0;
    int32_t height = 0;
};

// One layout serves three groups, LTGS, ARTG and ATGS. The fields must be read in the order in
// which they are written.
struct LinkObject {
    bool Read(BstrFieldReader& reader)
    {
        return reader.ReadGroupText(L"LINK", href) && reader.ReadText(rel) && reader.ReadText(text);
    }

    std::wstring_view href;
    std::wstring_view rel;
    std::wstring_view text;
};

struct ScriptObject {
    bool Read(BstrFieldReader& reader)
    {
        return reader.ReadGroupText(L"SCRT", language) && reader.ReadText(source) && reader.ReadText(text);
    }

    std::wstring_view language;
    std::wstring_view source;
    std::wstring_view text;
};

template <class Object, class Action>
void ReadObjects(BstrFieldReader& reader, int32_t count, Action use)
{
    // One object is reused for all rounds, which works because a successful Read sets each of its
    // fields. A failed read ends the loop, so the action never sees a half-read object, and a
    // count of 0 or less reads nothing.
    Object object;
    for (int32_t i = 0; i < count && object.Read(reader); ++i)
        use(object);
}

// Gives the count that the group declares.
template <class Object, class Action>
int32_t ReadGroupObjects(BstrFieldReader& reader, std::wstring_view tag, Action use)
{
    // Stays 0 if the tag is wrong. What is returned is the declared count: 10 remains 10 even if
    // the reader fails after four objects.
    int32_t count = 0;
    reader.ReadGroupNumber(tag, count);
    ReadObjects<Object>(reader, count, use);
    return count;
}

// Written without a branch, so that the compiler can vectorize it.
int32_t CountLineBreakTags(std::wstring_view html)
{
    const wchar_t* units = html.data();
    int32_t count = 0;
    // Matches "<br" ending at i, in lower case only, so the HTML must be lowered first;
    // "<br>a<br/>" gives 2. With fewer than three units the loop does not run.
    for (size_t i = 2; i < html.size(); ++i)
        count += int{units[i - 2] == L'<'} & int{units[i - 1] == L'b'} & int{units[i] == L'r'};
    return count;
}

void ReadCounts(BstrFieldReader& reader, const Extraction& run)
{
    CPageAnalysisData& page = run.page;
    if (int32_t flash = 0; reader.ReadGroupNumber(L"FLAS", flash))
        page.m_bHasFlash = flash == 1;
    reader.ReadGroupNumber(L"PTAG", page.m_nParagraphs);
    reader.ReadGroupNumber(L"VPTG", page.m_nVisibleParagraphs);
    reader.ReadGroupNumber(L"BRTG", page.m_nLineBreaks);
    reader.ReadGroupNumber(L"TRTG", page.m_nTableRows);
    reader.ReadGroupNumber(L"NSEL", page.m_nSelects);
    reader.ReadGroupNumber(L"NELM", page.m_nElementCount);
}

void ReadBackgrounds(BstrFieldReader& reader, const Extraction& run)
{
    // The tag IMAG stands for the background image here and for each object in ReadImages; only
    // the position in the string tells them apart.
    if (std::wstring_view image; reader.ReadGroupText(L"IMAG", image))
        SetBackgroundImage(run.page, ToLower(image));
    reader.ReadGroupStrings(L"BIMG", run.page.m_BackgroundImages, kLowerCase);
    ReadWrittenUrls(run.page.m_BackgroundImages);
}

// Leaves the HTML where it stands, in lower case.
std::wstring_view ReadBodyHtml(BstrFieldReader& reader, const Extraction& run)
{
    CPageAnalysisData& page = run.page;
    std::wstring& data = run.input.m_CollectedData;
    std::wstring_view html;
    // Lowering in place is possible because the reader has already moved past this text, and the
    // view sees the result. The offset turns the read-only view into a writable span.
    if (reader.ReadGroupText(L"BHTM", html))
        StringUtilities::MakeLower(std::span(data).subspan(html.data() - data.data(), html.size()));

    // The walk stops at its limit, but the HTML shows every line break. One element is the collection script.
    const int32_t lineBreaks = CountLineBreakTags(html);
    // The walk's line breaks are swapped for those in the HTML: 100 elements with 10 breaks walked
    // and 14 found become 100 + 14 - 10 - 1 = 103. This must run before the walk's count is
    // overwritten below.
    AddSaturating(page.m_nElementCount, int64_t{lineBreaks} - page.m_nLineBreaks - 1);
    page.m_nLineBreaks = lineBreaks;
    return html;
}

// The HTML is most of the string, so it inherits the string's buffer: touching fresh memory for a copy would cost more
// than all the parsing.
void KeepBodyHtml(std::wstring_view html, const Extraction& run)
{
    // An empty view need not point into the string, so the pointer arithmetic below would have no
    // meaning.
    if (html.empty())
        return;
    std::wstring& data = run.input.m_CollectedData;
    // The tail goes first, which leaves the HTML at the end, so the surplus in front is the
    // difference in size. With HTML at 40 to 90 of 200 units, the string shrinks to 90 and then to
    // 50.
    data.erase(html.data() + html.size() - data.data());
    data.erase(0, data.size() - html.size());
    run.page.m_TextData.m_BodyHtml = std::move(data);
}

void ReadTexts(BstrFieldReader& reader, const Extraction& run)
{
    if (std::wstring_view bodyText; reader.ReadGroupText(L"BODY", bodyText))
        ProcessBodyText(bodyText, run.page.m_TextData, run.configuration);
    reader.ReadGroupStrings(L"BTXT", run.page.m_ButtonTexts, kLowerCase);
    reader.ReadGroupStrings(L"COMT", run.page.m_Comments, kLowerCase);
}

void AddFormInput(FormRecord& form, const InputObject& input)
{
    // Of several submit inputs the last one's value is kept. File and other inputs count as text
    // inputs here, unlike in ReadInputs, and a plain button is not counted.
    switch (input.type) {
    case InputType::Submit:
        ++form.m_nSubmitInputs;
        form.m_SubmitValue = ToLower(input.value);
        break;
    case InputType::Password:
        ++form.m_nPasswordInputs;
        break;
    case InputType::Hidden:
        ++form.m_nHiddenInputs;
        AddHiddenInput(form, ToLower(input.name), ToLower(input.value));
        break;
    case InputType::Text:
    case InputType::File:
    case InputType::Other:
        ++form.m_nTextInputs;
        break;
    default:
        break;
    }
}

// The reads need no test of their own: a number that cannot be read is set to 0, so no inputs are
// then expected. ReadFormAction works on the form's action and so has to follow its read.
void ReadForm(BstrFieldReader& reader, FormRecord& form, const UrlData& pageUrl)
{
    reader.ReadGroupText(L"FORM", form.m_Action, kLowerCase);
    ReadFormAction(form, pageUrl);
    reader.ReadNumber(form.m_nSelects);
    reader.ReadNumber(form.m_nTextAreas);
    reader.ReadNumber(form.m_nInputs);
    ReadObjects<InputObject>(reader, form.m_nInputs, [&](const InputObject& input) { AddFormInput(form, input); });
}

void ReadForms(BstrFieldReader& reader, const Extraction& run)
{
    CPageAnalysisData& page = run.page;
    if (!reader.ReadGroupNumber(L"FRMS", page.m_nFormCount) || page.m_nFormCount <= 0)
        return;

    // The count is only what the string claims, so it is capped: 1000000 forms with 340 units left
    // give room for 20. m_nFormCount keeps the declared number.
    page.m_Forms.resize(std::min<size_t>(page.m_nFormCount, reader.Remaining() / kShortestForm));
    for (FormRecord& form : page.m_Forms) {
        ReadForm(reader, form, run.pageUrl);
        FinishForm(form, page);
        AddSaturating(page.m_nTextInputs, form.m_nTextInputs);
        AddSaturating(page.m_nTextAreas, form.m_nTextAreas);
    }
}

void ReadFrames(BstrFieldReader& reader, const Extraction& run)
{
    reader.ReadGroupStrings(L"FAMS", run.page.m_Frames, kLowerCase);
    reader.ReadGroupStrings(L"IFMS", run.page.m_IFrames, kLowerCase);
    ReadWrittenUrls(run.page.m_Frames);
    ReadWrittenUrls(run.page.m_IFrames);
}

void ReadInputs(BstrFieldReader& reader, const Extraction& run)
{
    CPageAnalysisData& page = run.page;
    // An input takes at most one branch; hidden ones, others, and text inputs without a value
    // leave no mark. Button captions join those that ReadTexts took from BTXT.
    ReadGroupObjects<InputObject>(reader, L"INPS", [&](const InputObject& input) {
        if (input.type == InputType::Text && !input.value.empty())
            AppendWithSpace(page.m_TextInputValues, ToLower(input.value));
        else if (input.type == InputType::Button || input.type == InputType::Submit)
            page.m_ButtonTexts.push_back(ToLower(input.value));
        else if (input.type == InputType::Password)
            ++page.m_nPasswordInputs;
        else if (input.type == InputType::File)
            ++page.m_nFileInputs;
    });
}

void ReadImages(BstrFieldReader& reader, const Extraction& run)
{
    ReadGroupObjects<ImageObject>(reader, L"IMGS", [&](const ImageObject& image) {
        run.lists.ProcessImage(ToLower(image.source), image.width, image.height);
    });
    // Runs once after the last image, also when the group could not be read.
    run.lists.FinishImages();
}

void ReadLinks(BstrFieldReader& reader, const Extraction& run)
{
    CPageAnalysisData& page = run.page;
    ReadGroupObjects<LinkObject>(reader, L"LTGS", [&](const LinkObject& link) {
        if (StringUtilities::EqualsNoCase(link.rel, L"shortcut icon"))
            SetFavicon(page, ToLower(link.href));
    });

    const auto addTarget = [&](const LinkObject& link) {
        if (!link.href.empty())
            run.lists.ProcessLink(ToLower(link.href));
    };
    ReadGroupObjects<LinkObject>(reader, L"ARTG", addTarget);
    ReadGroupObjects<LinkObject>(reader, L"ATGS", [&](const LinkObject& link) {
        addTarget(link);
        // A link with a text but no target adds to m_LinkTexts only; m_AnchorTexts takes just the
        // texts of links that have a target.
        if (link.text.empty())
            return;
        page.m_LinkTexts.push_back(ToLower(link.text));
        if (!link.href.empty())
            AppendWithSpace(page.m_AnchorTexts, page.m_LinkTexts.back());
    });
    page.m_AnchorTexts = CollapseWhitespace(page.m_AnchorTexts, false);
}

void ReadSignatureAndReferrer(BstrFieldReader& reader, const Extraction& run)
{
    reader.ReadGroupText(L"PSIG", run.input.m_PageSignature, kCaseKept);
    reader.ReadGroupText(L"HIST", run.page.m_Referrer, kLowerCase);
}

void ReadScripts(BstrFieldReader& reader, const Extraction& run)
{
    CPageAnalysisData& page = run.page;
    const int32_t count = ReadGroupObjects<ScriptObject>(reader, L"SCPS", [&](const ScriptObject& script) {
        if (StringUtilities::StartsWithNoCase(script.text, kOwnScriptStart))
            return;
        if (!script.text.empty())
            page.m_ScriptTexts.push_back(ToLower(script.text));
        if (!script.language.empty())
            page.m_ScriptLanguages.push_back(ToLower(script.language));
        if (!script.source.empty()) {
            ++page.m_nSourcedScripts;
            run.lists.ProcessScripts(ToLower(script.source));
        }
    });
    // The collection script is one of the page's scripts.
    page.m_nScriptCount = Saturate<int32_t>(int64_t{count} - 1);
}

void ReadTitle(BstrFieldReader& reader, const Extraction& run)
{
    std::wstring_view title;
    if (!reader.ReadGroupText(L"TITL", title) || title.empty())
        return;

    TextData& text = run.page.m_TextData;
    // The lowering comes first, so m_Title and m_TitleLower hold the same text: "My  Bank" becomes
    // "my bank" in both.
    text.m_Title = CollapseWhitespace(ToLower(title), false);
    text.m_TitleLower = text.m_Title;
    text.m_TitleWords = HashWords(text.m_TitleLower, false);
}

void ReadTags(BstrFieldReader& reader, const Extraction& run)
{
    std::wstring_view unusedUrl;
    // Read only to get past it: a group left unread would fail the tag test of the next one and
    // end the reading.
    reader.ReadGroupText(L"URL ", unusedUrl);
    reader.ReadGroupStrings(L"TAGS", run.page.m_Tags, kCaseKept);
}

// What was read before a failure stays in the record.
void ReadGroups(BstrFieldReader& reader, const Extraction& run)
{
    ReadCounts(reader, run);
    ReadBackgrounds(reader, run);
    const std::wstring_view html = ReadBodyHtml(reader, run);
    // Put off to the end of this function because the reader and the objects hold views of the
    // string whose buffer is moved away here. It also runs after a stop, and html is declared
    // first so that it is still there.
    const ScopeExit keepHtml([&] { KeepBodyHtml(html, run); });

    // The order is that of the groups in the string; a swapped step would meet a foreign tag and
    // make the reader invalid.
    for (const auto step : {ReadTexts, ReadForms, ReadFrames, ReadInputs, ReadImages, ReadLinks,
                            ReadSignatureAndReferrer, ReadScripts, ReadTitle, ReadTags}) {
        if (!run.IsStopRequested())
            step(reader, run);
    }
}

} // namespace

bool ParseCollectedData(const Extraction& run)
{
    const CExecutionTimeTrace time(L"Time to process Chrome Data returned string");
    BstrFieldReader reader(run.cancellation);
    if (!reader.Attach(run.input.m_CollectedData))
        return false;

    ReadGroups(reader, run);
    // Tested before validity, because a stop also makes the reader invalid and would otherwise be
    // traced as a format error.
    if (run.IsStopRequested())
        return false;
    if (!reader.IsValid()) {
        // Only the size is asked for here; by now the HTML may have taken over the string's
        // buffer, and the reader's view must not be read any more.
        Trace(Severity::Error, L"Cannot read the last {} characters of the collected string", reader.Remaining());
        return false;
    }
    ProcessLabels(run.page);
    return true;
}

} // namespace hexpane
