// Turns what the walk copied from a document into the page record. Texts are moved out of the input, not copied.

#include "base/diagnostics/Trace.h"
#include "base/text/StringUtilities.h"
#include "phishing/page/Extraction.h"
#include "phishing/page/Saturate.h"

namespace hexpane {
namespace {

using StringUtilities::AppendWithSpace;
using StringUtilities::CollapseWhitespace;

std::wstring TakeLower(std::wstring& text)
{
    StringUtilities::MakeLower(text);
    return std::move(text);
}

std::vector<std::wstring> ReadTextList(std::vector<std::wstring>& texts)
{
    for (std::wstring& text : texts)
        StringUtilities::MakeLower(text);
    return std::move(texts);
}

// The content of a refresh META is "seconds;url=...".
int32_t ParseRefreshDelay(std::wstring_view content)
{
    if (content.find(L';') == std::wstring_view::npos)
        return CPageAnalysisData::kNoRefresh;

    std::wstring digits;
    for (const wchar_t unit : content) {
        if (IsAsciiDigit(unit))
            digits.push_back(unit);
        else if (unit != L' ' && unit != L'-' && unit != L'"')
            break;
    }
    return digits.empty() ? CPageAnalysisData::kNoRefresh : StringUtilities::ToInt(digits);
}

void CopyCounts(const PageDomData& input, CPageAnalysisData& page)
{
    page.m_nTextInputs = Saturate<int32_t>(input.m_nTextInputs);
    page.m_nPasswordInputs = Saturate<int32_t>(input.m_nPasswordInputs);
    page.m_nFileInputs = Saturate<int32_t>(input.m_nFileInputs);
    page.m_nParagraphs = Saturate<int32_t>(input.m_nParagraphs);
    page.m_nVisibleParagraphs = Saturate<int32_t>(input.m_nVisibleParagraphs);
    page.m_nLineBreaks = Saturate<int32_t>(input.m_nLineBreaks);
    page.m_nTableRows = Saturate<int32_t>(input.m_nTableRows);
    page.m_nSelects = Saturate<int32_t>(input.m_nSelects);
    page.m_nTextAreas = Saturate<int32_t>(input.m_nTextAreas);
    page.m_nElementCount = Saturate<int32_t>(input.m_nElementCount);
    page.m_bHasFlash = input.m_bHasFlash;
}

bool ReadDocumentCounts(const Extraction& run)
{
    PageDomData& input = run.input;
    CPageAnalysisData& page = run.page;
    CopyCounts(input, page);
    page.m_TextInputValues = std::move(input.m_TextInputValues);

    if (run.testMode) {
        page.m_nRefreshDelay = ParseRefreshDelay(input.m_RefreshContent);
        if (!input.m_DocumentHtml) {
            Trace(Severity::Error, L"Test mode needs the document's HTML, which the walk did not get");
            return false;
        }
        page.m_DocumentHtml = std::move(*input.m_DocumentHtml);
    }

    page.m_Comments = ReadTextList(input.m_Comments);
    page.m_BackgroundImages = ReadTextList(input.m_BackgroundImages);
    page.m_ButtonTexts = ReadTextList(input.m_ButtonTexts);
    page.m_LinkTexts = ReadTextList(input.m_LinkTexts);
    page.m_Frames = ReadTextList(input.m_Frames);
    page.m_IFrames = ReadTextList(input.m_IFrames);
    for (std::vector<std::wstring>* const urls : {&page.m_BackgroundImages, &page.m_Frames, &page.m_IFrames})
        ReadWrittenUrls(*urls);
    SetBackgroundImage(page, TakeLower(input.m_BackgroundImage));
    SetFavicon(page, input.m_FaviconUrl);
    return true;
}

bool ReadLinks(const Extraction& run)
{
    for (const std::wstring& text : ReadTextList(run.input.m_AnchorTexts)) {
        if (!text.empty())
            AppendWithSpace(run.page.m_AnchorTexts, CollapseWhitespace(text, false));
    }
    for (std::wstring& href : run.input.m_LinkHrefs) {
        if (run.IsStopRequested())
            return false;
        run.lists.ProcessLink(TakeLower(href));
    }
    return true;
}

void ReadForm(DomFormRecord& walked, FormRecord& form, const UrlData& pageUrl)
{
    form.m_Action = TakeLower(walked.m_Action);
    ReadFormAction(form, pageUrl);

    form.m_SubmitValue = TakeLower(walked.m_SubmitValue);
    form.m_nSelects = walked.m_nSelects;
    form.m_nTextAreas = walked.m_nTextAreas;
    form.m_nInputs = walked.m_nInputs;
    form.m_nTextInputs = walked.m_nTextInputs;
    form.m_nPasswordInputs = walked.m_nPasswordInputs;
    form.m_nHiddenInputs = walked.m_nHiddenInputs;
    form.m_nSubmitInputs = walked.m_nSubmitInputs;
    for (DomHiddenInput& hidden : walked.m_HiddenInputs)
        AddHiddenInput(form, TakeLower(hidden.m_Name), TakeLower(hidden.m_Value));
}

bool ReadForms(const Extraction& run)
{
    CPageAnalysisData& page = run.page;
    page.m_nFormCount = Saturate<int32_t>(run.input.m_nFormCount);
    const size_t read = run.input.m_Forms.size();
    page.m_Forms.resize(read);
    // Those that the walk left out are empty.
    if (run.input.m_nFormCount > read)
        page.m_Forms.emplace_back().m_nAlike = static_cast<uint32_t>(run.input.m_nFormCount - read);
    for (size_t i = 0; i < read; ++i) {
        if (run.IsStopRequested())
            return false;
        ReadForm(run.input.m_Forms[i], page.m_Forms[i], run.pageUrl);
        FinishForm(page.m_Forms[i], page);
    }
    return true;
}

bool ReadImages(const Extraction& run)
{
    for (DomImage& image : run.input.m_Images) {
        if (run.IsStopRequested())
            return false;
        if (!image.m_Src.empty())
            run.lists.ProcessImage(TakeLower(image.m_Src), image.m_nWidth, image.m_nHeight);
    }
    run.lists.FinishImages();
    return true;
}

bool ReadScripts(const Extraction& run)
{
    PageDomData& input = run.input;
    run.page.m_ScriptTexts = ReadTextList(input.m_ScriptTexts);
    run.page.m_ScriptLanguages = ReadTextList(input.m_ScriptLanguages);
    run.page.m_nScriptCount = Saturate<int32_t>(input.m_nScriptCount);
    run.page.m_nSourcedScripts = Saturate<int32_t>(input.m_nSourcedScripts);
    for (std::wstring& source : input.m_ScriptSources) {
        if (run.IsStopRequested() || !run.lists.ProcessScripts(TakeLower(source)))
            return false;
    }
    return true;
}

// The lower-case title also holds a cleaned copy, in which a name is found that years or odd characters break up.
void ReadTitle(const std::wstring& title, TextData& text)
{
    text.m_Title = CollapseWhitespace(title, false);
    text.m_TitleLower = StringUtilities::ToLower(title);
    if (std::wstring cleaned = text.m_TitleLower; StringUtilities::StripDigitRunsAndControls(cleaned))
        text.m_TitleLower.append(1, L' ').append(cleaned);
    text.m_TitleWords = HashWords(text.m_TitleLower, false);
}

bool ProcessBody(const Extraction& run)
{
    if (run.input.m_BodyText) {
        ProcessBodyText(*run.input.m_BodyText, run.page.m_TextData, run.configuration);
        ProcessLabels(run.page);
    }
    if (!run.input.m_Title.empty())
        ReadTitle(run.input.m_Title, run.page.m_TextData);
    return true;
}

} // namespace

bool ReadWalkedPage(const Extraction& run)
{
    run.page.m_Referrer = TakeLower(run.input.m_Referrer);
    run.page.m_TextData.m_BodyHtml = TakeLower(run.input.m_BodyHtml);

    for (const auto step : {ReadDocumentCounts, ReadLinks, ReadForms, ReadImages, ReadScripts, ProcessBody}) {
        if (run.IsStopRequested() || !step(run))
            return false;
    }
    run.page.m_Tags = std::move(run.input.m_TagNames);
    return true;
}

} // namespace hexpane
