#include "base/text/StringUtilities.h"
#include "fuzz/PageChecks.h"
#include "phishing/page/DOMDataExtraction.h"
#include "phishing/url/UrlParser.h"

#include <array>
#include <limits>

// The input is what a walk of the document copied, a line a field: a letter that names the field, then its text.
//
//     u                        the page's URL; without one, http://a.test/
//     r h t x d g v f m s      referrer, body HTML, title, body text, document HTML, background image, values of the
//                              text inputs, favicon, refresh content, signature
//     n                        the document's counts between '|', in the order of PageDomData but for the sourced
//                              scripts, which are the C lines; then 1 for Flash
//     F                        a form: action|submit value|its counts in the order of DomFormRecord
//     H                        a hidden input of the last form: name|value
//     I                        an image: source|width|height
//     b B R i l c k a S L C T  an item of a list: background images, button texts, frames, iframes, link texts,
//                              comments, link targets, anchor texts, script texts, languages and sources, tag names
//
// The page is read in live mode and evaluated, and read again in test mode, which needs the document's HTML.
namespace hexpane::fuzz {
namespace {

constexpr wchar_t kPart = L'|';
constexpr int32_t kMostCounted = std::numeric_limits<int32_t>::max();

std::vector<std::wstring> Parts(std::wstring_view text)
{
    std::vector<std::wstring> parts;
    StringUtilities::Split(text, parts, kPart, false);
    return parts;
}

// A count from the walk is unsigned, so that a negative number here stands for a very large one.
uint32_t Count(const std::vector<std::wstring>& parts, size_t index)
{
    return index < parts.size() ? static_cast<uint32_t>(StringUtilities::ToInt(parts[index])) : 0;
}

std::wstring Part(const std::vector<std::wstring>& parts, size_t index)
{
    return index < parts.size() ? parts[index] : std::wstring();
}

void ReadCounts(const std::vector<std::wstring>& parts, PageDomData& page)
{
    const std::array counts{&page.m_nFormCount,  &page.m_nElementCount, &page.m_nParagraphs, &page.m_nVisibleParagraphs,
                            &page.m_nLineBreaks, &page.m_nTableRows,    &page.m_nTextInputs, &page.m_nPasswordInputs,
                            &page.m_nFileInputs, &page.m_nSelects,      &page.m_nTextAreas,  &page.m_nScriptCount,
                            &page.m_nLinkCount};
    for (size_t i = 0; i < counts.size(); ++i)
        *counts[i] = Count(parts, i);
    page.m_bHasFlash = Count(parts, counts.size()) != 0;
}

DomFormRecord ReadForm(const std::vector<std::wstring>& parts)
{
    DomFormRecord form;
    form.m_Action = Part(parts, 0);
    form.m_SubmitValue = Part(parts, 1);
    form.m_bCollected = true;
    const std::array counts{&form.m_nInputs,    &form.m_nTextInputs,     &form.m_nHiddenInputs, &form.m_nSelects,
                            &form.m_nTextAreas, &form.m_nPasswordInputs, &form.m_nSubmitInputs};
    // The walk counts what it finds, so a form's counts are never negative.
    for (size_t i = 0; i < counts.size(); ++i)
        *counts[i] = static_cast<int32_t>(std::min<uint32_t>(Count(parts, i + 2), kMostCounted));
    return form;
}

std::vector<std::wstring>* ListOf(wchar_t name, PageDomData& page)
{
    switch (name) {
    case L'b':
        return &page.m_BackgroundImages;
    case L'B':
        return &page.m_ButtonTexts;
    case L'R':
        return &page.m_Frames;
    case L'i':
        return &page.m_IFrames;
    case L'l':
        return &page.m_LinkTexts;
    case L'c':
        return &page.m_Comments;
    case L'k':
        return &page.m_LinkHrefs;
    case L'a':
        return &page.m_AnchorTexts;
    case L'S':
        return &page.m_ScriptTexts;
    case L'L':
        return &page.m_ScriptLanguages;
    case L'C':
        return &page.m_ScriptSources;
    case L'T':
        return &page.m_TagNames;
    default:
        return nullptr;
    }
}

std::wstring* TextOf(wchar_t name, PageDomData& page)
{
    switch (name) {
    case L'u':
        return &page.m_Url;
    case L'r':
        return &page.m_Referrer;
    case L'h':
        return &page.m_BodyHtml;
    case L't':
        return &page.m_Title;
    case L'g':
        return &page.m_BackgroundImage;
    case L'v':
        return &page.m_TextInputValues;
    case L'f':
        return &page.m_FaviconUrl;
    case L'm':
        return &page.m_RefreshContent;
    case L's':
        return &page.m_PageSignature;
    default:
        return nullptr;
    }
}

void ReadLine(wchar_t name, std::wstring_view text, PageDomData& page)
{
    if (std::vector<std::wstring>* list = ListOf(name, page))
        list->emplace_back(text);
    else if (std::wstring* field = TextOf(name, page))
        field->assign(text);
    else if (name == L'x')
        page.m_BodyText.emplace(text);
    else if (name == L'd')
        page.m_DocumentHtml.emplace(text);
    else if (name == L'n')
        ReadCounts(Parts(text), page);
    else if (name == L'F')
        page.m_Forms.push_back(ReadForm(Parts(text)));
    else if (name == L'I') {
        const std::vector<std::wstring> parts = Parts(text);
        page.m_Images.push_back(
            {Part(parts, 0), static_cast<int32_t>(Count(parts, 1)), static_cast<int32_t>(Count(parts, 2))});
    } else if (name == L'H' && !page.m_Forms.empty()) {
        // As the walk does, count every hidden input, and keep those with a name or a value.
        const std::vector<std::wstring> parts = Parts(text);
        DomFormRecord& form = page.m_Forms.back();
        DomHiddenInput hidden{Part(parts, 0), Part(parts, 1)};
        hidden.m_bHasName = !hidden.m_Name.empty();
        hidden.m_bHasValue = !hidden.m_Value.empty();
        form.m_nHiddenInputs += form.m_nHiddenInputs < kMostCounted;
        if (hidden.m_bHasName || hidden.m_bHasValue)
            form.m_HiddenInputs.push_back(std::move(hidden));
    }
}

PageDomData ReadInput(std::wstring_view text)
{
    PageDomData page;
    // A document has no more forms than it has characters.
    const size_t units = text.size();
    while (!text.empty()) {
        const size_t end = std::min(text.find(L'\n'), text.size());
        if (end > 0)
            ReadLine(text.front(), text.substr(1, end - 1), page);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    // The walk counts a sourced script as it takes its source.
    page.m_nSourcedScripts = static_cast<uint32_t>(page.m_ScriptSources.size());
    page.m_nFormCount = static_cast<uint32_t>(std::min<size_t>(page.m_nFormCount, units));
    return page;
}

// Whether the walked forms and images were all taken over.
void CheckTaken(const PageDomData& walked, const CPageAnalysisData& page, bool read)
{
    Require(!read || CountForms(page.m_Forms) == std::max<size_t>(walked.m_Forms.size(), walked.m_nFormCount));
    size_t images = 0;
    for (const DomImage& image : walked.m_Images)
        images += !image.m_Src.empty();
    Require(page.m_ImageSources.size() <= images);
}

void Run(std::wstring_view text)
{
    static const auto samples = LoadSamples(true);
    static const auto testSamples = LoadSamples(false);
    const PageDomData walked = ReadInput(text);
    UrlParser url;
    if (!url.parse(walked.m_Url.empty() ? L"http://a.test/" : walked.m_Url))
        return;

    Cancellation never = Cancellation::Never();
    for (const auto& loaded : {samples, testSamples}) {
        const bool testMode = !loaded->configuration.m_bLiveMode;
        PageDomData input = walked;
        CPageAnalysisData page;
        page.m_pConfiguration = {loaded, &loaded->configuration};
        page.m_PageUrl = page.m_SecondUrl = url.m_urlData;
        const bool read =
            DOMDataExtraction::ProcessPageData(input, loaded->configuration, page, page.m_PageUrl, testMode, never);
        Require(read == page.m_bComplete && (read || (testMode && !walked.m_DocumentHtml)));
        CheckTaken(walked, page, read);
        CheckRecord(page);
        page.m_bEndOfPage = true;
        Evaluate(*loaded, page);
    }
}

} // namespace
} // namespace hexpane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hexpane::fuzz::Run(hexpane::fuzz::AsText({data, size}));
    return 0;
}
