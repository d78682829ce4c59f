#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

// A form as the label scan sees it.
struct HtmlFormText {
    std::wstring m_Labels; // each after one blank
    std::wstring m_Action; // as the browser reads what the HTML writes, on the page

    friend bool operator==(const HtmlFormText&, const HtmlFormText&) = default;
};

// Finds the words that a user reads beside each data-entry field of a page. It makes one pass and builds no tree, so
// broken HTML only shifts what counts as text. An object serves one scan.
class HtmlTextStats {
public:
    // The page's URL decides how a form's action reads (ReadReference).
    HtmlTextStats(std::vector<HtmlFormText>& forms, std::wstring_view pageUrl) : m_forms(forms), m_pageUrl(pageUrl) {}

    // The HTML must be in lower case.
    void Process(std::wstring_view html);

    // All labels, each after one blank.
    const std::wstring& GetText() const { return m_labels; }
    bool HasUnlabelledField() const { return m_unlabelledField; }
    uint32_t GetFieldCount() const { return m_fieldCount; }

private:
    // Each takes what it reads from the front of the HTML.
    void ReadText(std::wstring_view& html);
    void ReadEntity(std::wstring_view& html);
    void ReadTag(std::wstring_view& html);
    void SkipOptions(std::wstring_view& html);

    void EndBlock();
    void HandleFieldTag(std::wstring_view tag, std::wstring_view& html);
    void FlushLabel();
    void AddLabel(std::wstring_view label);
    static std::wstring_view GetAttributeValue(std::wstring_view tag, std::wstring_view nameAndEquals);

    std::vector<HtmlFormText>& m_forms;
    std::wstring_view m_pageUrl;
    std::wstring m_labels;
    std::wstring m_run;     // the text since the last block tag or field
    std::wstring m_pending; // the last run that a block tag ended, for a field that has none of its own
    bool m_unlabelledField = false;
    bool m_noSelectEndLeft = false;
    uint32_t m_fieldCount = 0;
};

} // namespace hexpane
