// The walk blocks the browser's thread. So it has limits, and it only copies: the worker does the rest.

#include "phishing/page/DOMDataExtraction.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Bstr.h"
#include "base/platform/RefPtr.h"
#include "base/text/StringUtilities.h"
#include "phishing/page/InputType.h"
#include "phishing/page/Saturate.h"

#include <hexpane/Host.h>
#include <hexpane/PageObjects.h>

#include <algorithm>

namespace hexpane {
namespace {

using StringUtilities::ToLower;
using TextList = std::vector<std::wstring>;

constexpr uint32_t kMaxForms = 50;
constexpr uint32_t kMaxElements = 5000;
constexpr uint32_t kMaxScripts = 50;
constexpr uint32_t kMaxLinks = 500;
constexpr uint32_t kNoLimit = UINT32_MAX;
constexpr int32_t kSmallestGraphic = 2; // anything thinner is a spacer

// The letters of the visual signature. The collection script has others.
namespace letter {
constexpr wchar_t kNewLine = L'n';
constexpr wchar_t kRule = L'L';
constexpr wchar_t kSelect = L'S';
constexpr wchar_t kInput = L'I';
constexpr wchar_t kButton = L'B';
constexpr wchar_t kCheckbox = L'C';
constexpr wchar_t kRadio = L'R';
constexpr wchar_t kGraphic = L'G';
} // namespace letter

bool Succeeded(HRESULT result, const wchar_t* what, std::source_location where = std::source_location::current())
{
    if (FAILED(result))
        TraceAt(where, Severity::Warning, L"Cannot get the {}: {}", what, Hex(result));
    return SUCCEEDED(result);
}

// Nothing when the call fails or gives no text at all.
template <class Object>
std::optional<std::wstring> GetText(Object& object, HRESULT (Object::*get)(BSTR*), const wchar_t* what)
{
    Bstr text;
    if (!Succeeded((object.*get)(text.Put()), what) || text.IsNull())
        return std::nullopt;
    return text.String();
}

std::wstring GetInnerHtml(IHostElement& element)
{
    return GetText(element, &IHostElement::GetInnerHtml, L"inner HTML").value_or(L"");
}

std::wstring GetTagName(IHostElement& element)
{
    return ToLower(GetText(element, &IHostElement::GetTagName, L"tag name").value_or(L""));
}

// Empty when there is none.
std::wstring GetAttribute(IHostElement& element, const wchar_t* name)
{
    Bstr value;
    return Succeeded(element.GetAttribute(name, value.Put()), name) ? value.String() : std::wstring();
}

std::wstring GetAttributeText(IHostElement& element, const wchar_t* name)
{
    return ToLower(GetAttribute(element, name));
}

// A collection that the host could not give is an empty one.
class Elements {
public:
    Elements(IHostDocument& document, HRESULT (IHostDocument::*get)(IHostCollection**), const wchar_t* what)
    {
        Count((document.*get)(m_collection.Put()), what);
    }

    template <class Parent>
    Elements(Parent& parent, const wchar_t* tagName)
    {
        Count(parent.GetElementsByTagName(tagName, m_collection.Put()), tagName);
    }

    uint32_t Length() const { return m_length; }

    // Hands the first elements to a step, each with its index. One that fails does not keep the others from their turn.
    template <class Step>
    void ForEach(uint32_t limit, Step step) const
    {
        for (uint32_t index = 0; index < std::min(m_length, limit); ++index) {
            RefPtr<IHostElement> element;
            const HRESULT result = m_collection->GetItem(index, element.Put());
            if (FAILED(result) || !element)
                Trace(Severity::Warning, L"Cannot get element {}: {}", index, Hex(result));
            else if (!Guarded([&] { step(*element, index); }))
                Trace(Severity::Error, L"An exception ended the reading of element {}", index);
        }
    }

private:
    void Count(HRESULT result, const wchar_t* what)
    {
        if (!Succeeded(result, what) || !m_collection || !Succeeded(m_collection->GetLength(&m_length), what))
            m_length = 0;
    }

    RefPtr<IHostCollection> m_collection;
    uint32_t m_length = 0;
};

// The list collectors keep no empty text, and tell whether they kept one.
bool Keep(TextList& list, std::wstring text)
{
    if (text.empty())
        return false;
    list.push_back(std::move(text));
    return true;
}

bool CollectList(IHostElement& element, TextList& list)
{
    return Keep(list, GetInnerHtml(element));
}

bool CollectText(IHostElement& element, TextList& list)
{
    return Keep(list, GetText(element, &IHostElement::GetInnerText, L"inner text").value_or(L""));
}

bool CollectAttribute(IHostElement& element, const wchar_t* name, TextList& list, std::wstring_view fallback = {})
{
    return Keep(list, GetAttribute(element, name)) || Keep(list, std::wstring(fallback));
}

bool CollectSources(IHostElement& element, TextList& list)
{
    return CollectAttribute(element, L"src", list);
}

void ReplaceIfPresent(std::wstring& target, std::wstring text)
{
    if (!text.empty())
        target = std::move(text);
}

void CollectHiddenInput(IHostElement& input, DomFormRecord& form)
{
    DomHiddenInput hidden{GetAttributeText(input, L"name"), GetAttributeText(input, L"value")};
    hidden.m_bHasName = !hidden.m_Name.empty();
    hidden.m_bHasValue = !hidden.m_Value.empty();
    if (hidden.m_bHasName || hidden.m_bHasValue)
        form.m_HiddenInputs.push_back(std::move(hidden));
}

void CollectFormInput(IHostElement& input, DomFormRecord& form)
{
    switch (ParseInputType(GetAttributeText(input, L"type"))) {
    case InputType::Submit:
        ++form.m_nSubmitInputs;
        form.m_SubmitValue = GetAttributeText(input, L"value");
        break;
    case InputType::Password:
        ++form.m_nPasswordInputs;
        break;
    case InputType::Hidden:
        ++form.m_nHiddenInputs;
        CollectHiddenInput(input, form);
        break;
    case InputType::Text:
    case InputType::Other:
        ++form.m_nTextInputs;
        break;
    default:
        break;
    }
}

void CollectForms(IHostElement& element, DomFormRecord& form)
{
    form.m_Action = GetAttributeText(element, L"action");

    const Elements inputs(element, L"INPUT");
    form.m_nInputs = Saturate<int32_t>(inputs.Length());
    inputs.ForEach(kNoLimit, [&](IHostElement& input, uint32_t) { CollectFormInput(input, form); });

    form.m_nTextAreas = Saturate<int32_t>(Elements(element, L"TEXTAREA").Length());
    form.m_nSelects = Saturate<int32_t>(Elements(element, L"SELECT").Length());
    form.m_bCollected = true;
}

// Unlike a form's inputs, these are sorted by their type as it is written: "TEXT" is a type that we do not know.
void CollectInput(IHostElement& element, PageDomData& page)
{
    std::wstring& signature = page.m_PageSignature;
    switch (ParseInputType(GetAttribute(element, L"type"))) {
    case InputType::Text:
        ++page.m_nTextInputs;
        if (const std::wstring value = GetAttribute(element, L"value"); !value.empty())
            StringUtilities::AppendWithSpace(page.m_TextInputValues, value);
        signature += letter::kInput;
        break;
    case InputType::Password:
        ++page.m_nPasswordInputs;
        [[fallthrough]];
    case InputType::Hidden:
        signature += letter::kInput;
        break;
    case InputType::Button:
    case InputType::Submit:
        CollectAttribute(element, L"value", page.m_ButtonTexts);
        [[fallthrough]];
    case InputType::Reset:
        signature += letter::kButton;
        break;
    case InputType::File:
        ++page.m_nFileInputs;
        signature += {letter::kInput, letter::kButton};
        break;
    case InputType::Checkbox:
        signature += letter::kCheckbox;
        break;
    case InputType::Radio:
        signature += letter::kRadio;
        break;
    case InputType::Image:
        signature += letter::kGraphic;
        break;
    case InputType::Other:
        ++page.m_nTextInputs;
        break;
    }
}

void ReadExtent(IHostElement& image, HRESULT (IHostElement::*get)(uint32_t*), const wchar_t* name, int32_t& extent)
{
    if (uint32_t measured = 0; Succeeded((image.*get)(&measured), name))
        extent = Saturate<int32_t>(measured);
    else if (const std::wstring written = GetAttribute(image, name); !written.empty())
        extent = StringUtilities::ToInt(written);
}

void CollectImage(IHostElement& element, PageDomData& page)
{
    DomImage image{GetAttribute(element, L"src")};
    if (image.m_Src.empty())
        return;

    ReadExtent(element, &IHostElement::GetWidth, L"width", image.m_nWidth);
    ReadExtent(element, &IHostElement::GetHeight, L"height", image.m_nHeight);
    if (std::min(image.m_nWidth, image.m_nHeight) >= kSmallestGraphic)
        page.m_PageSignature += letter::kGraphic;
    page.m_Images.push_back(std::move(image));
}

void CollectParagraph(IHostElement& element, PageDomData& page)
{
    if (Bstr html; Succeeded(element.GetInnerHtml(html.Put()), L"inner HTML")) {
        ++page.m_nParagraphs;
        page.m_nVisibleParagraphs += !html.IsEmpty();
    }
}

bool CollectComment(IHostElement& element, PageDomData& page)
{
    int32_t type = 0;
    if (!Succeeded(element.GetNodeType(&type), L"node type") || type != IHostElement::kCommentNode)
        return false;
    std::wstring html = GetText(element, &IHostElement::GetOuterHtml, L"outer HTML").value_or(L"");
    return html.starts_with(L"<!--") && Keep(page.m_Comments, std::move(html));
}

void CollectElements(IHostElement& element, PageDomData& page)
{
    if (CollectComment(element, page))
        return;

    const std::wstring name = GetTagName(element);
    const std::wstring_view tag = name;
    if (tag == L"ul" || tag == L"li" || tag == L"ol" || tag == L"div") {
        page.m_PageSignature += letter::kNewLine;
    } else if (tag == L"a") {
        CollectText(element, page.m_LinkTexts);
    } else if (tag == L"p") {
        CollectParagraph(element, page);
    } else if (tag == L"br") {
        page.m_PageSignature += letter::kNewLine;
        ++page.m_nLineBreaks;
    } else if (tag == L"tr") {
        ++page.m_nTableRows;
    } else if (tag == L"td" || tag == L"table") {
        CollectAttribute(element, L"background", page.m_BackgroundImages);
    } else if (tag == L"img") {
        CollectImage(element, page);
    } else if (tag == L"input") {
        CollectInput(element, page);
    } else if (tag == L"select") {
        page.m_PageSignature += letter::kSelect;
        ++page.m_nSelects;
    } else if (tag == L"textarea") {
        page.m_PageSignature += letter::kInput;
        ++page.m_nTextAreas;
    } else if (tag == L"button") {
        CollectText(element, page.m_ButtonTexts);
    } else if (tag == L"hr") {
        page.m_PageSignature += letter::kRule;
    } else if (tag == L"frame") {
        CollectSources(element, page.m_Frames);
    } else if (tag == L"iframe") {
        CollectSources(element, page.m_IFrames);
    } else if (tag == L"area") {
        CollectText(element, page.m_AnchorTexts);
    } else if (tag == L"!") {
        CollectList(element, page.m_Comments);
    } else if (tag == L"object") {
        page.m_bHasFlash |= ToLower(GetInnerHtml(element)).find(L".swf") != std::wstring::npos;
    } else if (tag == L"body") {
        if (CollectAttribute(element, L"background", page.m_BackgroundImages))
            page.m_BackgroundImage = page.m_BackgroundImages.back();
    } else if (tag == L"link" && GetAttributeText(element, L"rel") == L"shortcut icon") {
        ReplaceIfPresent(page.m_FaviconUrl, GetAttributeText(element, L"href"));
    } else if (tag == L"meta" && GetAttributeText(element, L"http-equiv") == L"refresh") {
        ReplaceIfPresent(page.m_RefreshContent, GetAttribute(element, L"content"));
    }
}

void WalkForms(IHostDocument& document, PageDomData& page)
{
    const Elements forms(document, &IHostDocument::GetForms, L"forms");
    Trace(Severity::Information, L"The document has {} forms", forms.Length());
    page.m_nFormCount = forms.Length();
    page.m_Forms.resize(std::min(forms.Length(), kMaxForms));
    forms.ForEach(kMaxForms, [&](IHostElement& form, uint32_t index) { CollectForms(form, page.m_Forms[index]); });
}

RefPtr<IHostElement> GetElement(IHostDocument& document, HRESULT (IHostDocument::*get)(IHostElement**),
                                const wchar_t* what)
{
    RefPtr<IHostElement> element;
    if (!Succeeded((document.*get)(element.Put()), what))
        return nullptr;
    if (!element)
        Trace(Severity::Warning, L"The document has no {}", what);
    return element;
}

std::wstring GetDocumentText(IHostDocument& document, HRESULT (IHostDocument::*get)(BSTR*), const wchar_t* what,
                             Severity whenMissing)
{
    Bstr text;
    const HRESULT result = (document.*get)(text.Put());
    if (SUCCEEDED(result) && !text.IsEmpty())
        return text.String();
    Trace(whenMissing, L"The document has no {}: {}", what, Hex(result));
    return {};
}

void WalkTexts(IHostDocument& document, bool testMode, PageDomData& page)
{
    if (testMode) {
        if (const auto root = GetElement(document, &IHostDocument::GetRootElement, L"root element"))
            page.m_DocumentHtml = GetText(*root, &IHostElement::GetInnerHtml, L"document's HTML");
    }

    page.m_Title = GetDocumentText(document, &IHostDocument::GetTitle, L"title", Severity::Warning);
    page.m_Referrer = GetDocumentText(document, &IHostDocument::GetReferrer, L"referrer", Severity::Information);
    page.m_Url = GetDocumentText(document, &IHostDocument::GetURL, L"URL", Severity::Warning);

    if (const auto body = GetElement(document, &IHostDocument::GetBody, L"body")) {
        page.m_BodyText = GetText(*body, &IHostElement::GetInnerText, L"body's text");
        page.m_BodyHtml = GetInnerHtml(*body);
    }
}

void WalkElements(IHostDocument& document, PageDomData& page)
{
    const Elements all(document, &IHostDocument::GetAllElements, L"elements");
    page.m_nElementCount = all.Length();
    all.ForEach(kMaxElements, [&](IHostElement& element, uint32_t) { CollectElements(element, page); });
}

void WalkScripts(IHostDocument& document, PageDomData& page)
{
    const Elements scripts(document, L"script");
    page.m_nScriptCount = scripts.Length();
    scripts.ForEach(kMaxScripts, [&](IHostElement& script, uint32_t) {
        CollectList(script, page.m_ScriptTexts);
        CollectAttribute(script, L"language", page.m_ScriptLanguages);
        page.m_nSourcedScripts += CollectSources(script, page.m_ScriptSources);
    });
}

void WalkLinks(IHostDocument& document, const UrlData& pageUrl, PageDomData& page)
{
    // A link without a target leads to the page itself.
    std::wstring ownUrl(pageUrl.m_scheme);
    ownUrl.append(L"://").append(pageUrl.m_host).append(pageUrl.m_path);

    const Elements links(document, &IHostDocument::GetLinks, L"links");
    page.m_nLinkCount = links.Length();
    links.ForEach(kMaxLinks, [&](IHostElement& link, uint32_t) {
        CollectAttribute(link, L"href", page.m_LinkHrefs, ownUrl);
        CollectText(link, page.m_AnchorTexts);
    });
}

} // namespace

bool DOMDataExtraction::WalkDocument(uint32_t browserKind, IHostDocument* document, bool testMode, PageDomData& input,
                                     const UrlData& pageUrl)
{
    if (!document)
        return false;
    m_bCollectedKind = static_cast<BrowserKind>(browserKind) == BrowserKind::Chrome;
    if (m_bCollectedKind) {
        Trace(Severity::Error, L"The documents of this browser cannot be walked");
        return false;
    }

    const bool walked = Guarded([&] {
        WalkForms(*document, input);
        WalkTexts(*document, testMode, input);
        WalkElements(*document, input);
        WalkScripts(*document, input);
        WalkLinks(*document, pageUrl, input);
    });
    if (!walked)
        Trace(Severity::Error, L"An exception ended the walk of the document");
    return walked;
}

bool DOMDataExtraction::ReadDocumentURL(IHostDocument* document, std::wstring& url)
{
    return document && Guarded(false, [&] {
               const std::wstring found = GetDocumentText(*document, &IHostDocument::GetURL, L"URL", Severity::Warning);
               if (!found.empty())
                   url = ToLower(found);
               return !found.empty();
           });
}

} // namespace hexpane
