#pragma once

#include "base/text/WordHashList.h"
#include "phishing/page/HtmlTextStats.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hexpane {

// The texts of a page, and their words.
//
// In whole-page data the word lists cover all frames while m_BodyTextLower is the first frame's alone, and
// m_CopyrightOwnerWords is empty. So a word's position may lie outside the lower-case text: check before cutting.
struct TextData {
    // Adds a frame's texts to those of the whole page. What was added before a failure stays.
    bool Append(const TextData& frame);

    std::wstring m_BodyText;
    std::wstring m_BodyTextLower;
    std::wstring m_BodyHtml; // lower case
    std::wstring m_Title;
    std::wstring m_TitleLower;

    WordHashList m_BodyWords;
    WordHashList m_TitleWords;
    WordHashList m_LabelWords;
    int32_t m_nLineBreaks = 0; // CR and LF characters of the body text
    int32_t m_nWordCount = 0;
    uint32_t m_nBodyWordEntries = 0;

    // The pieces of the body text around copyright notices, and their words.
    std::vector<std::wstring> m_CopyrightOwners;
    std::vector<WordHashList> m_CopyrightOwnerWords;

    // What the label scan found beside the data-entry fields.
    bool m_bUnlabelledField = false;
    std::wstring m_LabelText;
    std::wstring m_LabelTextLower;
    uint32_t m_nEntryFields = 0;
    std::vector<HtmlFormText> m_HtmlForms;
};

} // namespace hexpane
