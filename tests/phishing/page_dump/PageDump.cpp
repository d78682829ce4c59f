// Reads a collected string in UTF-16 from standard input, and prints the page record as JSON.

#include "base/platform/CodePage.h"
#include "phishing/config/Configuration.h"
#include "phishing/page/DOMDataExtraction.h"
#include "phishing/url/UrlParser.h"

#include <json/json.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>

namespace hexpane::test {
namespace {

std::wstring ReadInput()
{
    // Text mode would shorten a CR LF byte pair and end the input at a 0x1A byte, and either can
    // tear UTF-16 units apart.
    _setmode(_fileno(stdin), _O_BINARY);
    std::wstring all;
    wchar_t buffer[4096];
    // fread counts whole wchar_t units, so no block ends in the middle of one. A count of 0 ends
    // the loop.
    while (const size_t count = std::fread(buffer, sizeof(wchar_t), std::size(buffer), stdin))
        all.append(buffer, count);
    return all;
}

// The overloads for single values stand before the template for lists: the call inside the
// template finds the ones for int32_t and std::wstring only if they are declared earlier.
Json::Value ToJson(int32_t number)
{
    return number;
}

Json::Value ToJson(const std::wstring& text)
{
    // JsonCpp holds a string as bytes, so wide text has to be narrowed first.
    return ToNarrow(text, CodePage::Utf8);
}

Json::Value ToJson(const FormRecord& form)
{
    Json::Value json;
    json["action"] = ToJson(form.m_Action);
    json["inputs"] = form.m_nInputs;
    json["passwords"] = form.m_nPasswordInputs;
    json["selects"] = form.m_nSelects;
    json["textAreas"] = form.m_nTextAreas;
    json["labels"] = ToJson(form.m_FormText);
    return json;
}

template <class Item>
Json::Value ToJson(const std::vector<Item>& items)
{
    // With arrayValue an empty list prints as []; a default Json::Value would print as null.
    Json::Value json(Json::arrayValue);
    for (const Item& item : items)
        json.append(ToJson(item));
    return json;
}

// JsonCpp sorts the members of an object by key, so the order of these assignments does not show
// in the output.
Json::Value ToJson(const CPageAnalysisData& page)
{
    Json::Value json;
    json["complete"] = page.m_bComplete;
    json["flash"] = page.m_bHasFlash;
    json["paragraphs"] = page.m_nParagraphs;
    json["visibleParagraphs"] = page.m_nVisibleParagraphs;
    json["rows"] = page.m_nTableRows;
    json["selects"] = page.m_nSelects;
    json["elements"] = page.m_nElementCount;
    json["passwords"] = page.m_nPasswordInputs;
    json["background"] = ToJson(page.m_BackgroundImage);
    json["backgrounds"] = ToJson(page.m_BackgroundImages);
    json["text"] = ToJson(page.m_TextData.m_BodyText);
    json["html"] = ToJson(page.m_TextData.m_BodyHtml);
    json["title"] = ToJson(page.m_TextData.m_Title);
    json["buttons"] = ToJson(page.m_ButtonTexts);
    json["comments"] = ToJson(page.m_Comments);
    json["forms"] = ToJson(page.m_Forms);
    json["frames"] = ToJson(page.m_Frames);
    json["iframes"] = ToJson(page.m_IFrames);
    json["values"] = ToJson(page.m_TextInputValues);
    json["images"] = ToJson(page.m_ImageSources);
    json["widths"] = ToJson(page.m_ImageWidths);
    json["heights"] = ToJson(page.m_ImageHeights);
    json["favicon"] = ToJson(page.m_FaviconHost);
    json["links"] = ToJson(page.m_Links);
    json["linkTexts"] = ToJson(page.m_LinkTexts);
    json["signature"] = ToJson(page.m_PageSignature);
    json["referrer"] = ToJson(page.m_Referrer);
    json["scripts"] = ToJson(page.m_ScriptTexts);
    json["scriptSources"] = ToJson(page.m_ScriptSources);
    json["scriptLanguages"] = ToJson(page.m_ScriptLanguages);
    json["tags"] = ToJson(page.m_Tags);
    return json;
}

CPageAnalysisData Extract(std::wstring collected)
{
    UrlParser parser;
    parser.parse(L"http://site.test/");
    CPageAnalysisData page;
    // The URL is the same for every input and is set before the extraction, which receives it in
    // the record and again as an argument.
    page.m_PageUrl = parser.m_urlData;

    PageDomData input;
    input.m_bCollectedString = true;
    input.m_CollectedData = std::move(collected);
    Cancellation never = Cancellation::Never();
    DOMDataExtraction::ProcessPageData(input, Configuration(), page, page.m_PageUrl, false, never);
    return page;
}

} // namespace
} // namespace hexpane::test

int main() // NOLINT(bugprone-exception-escape): a crash fails the test
{
    using namespace hexpane::test;
    // Nothing is printed before the input has been read and processed to its end, so a crash on
    // the way leaves the output empty.
    std::cout << ToJson(Extract(ReadInput()));
}
