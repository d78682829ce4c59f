#pragma once

#include "base/text/WordCounter.h"
#include "phishing/page/FormRecord.h"
#include "phishing/page/TextData.h"
#include "phishing/url/UrlData.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hexpane {

class Configuration;

// What the indicators are evaluated on: the content of one frame, or of all frames of a page. Texts are in lower case
// unless said otherwise. The page chooses the counts, so any of them may be negative or at the end of its range.
class CPageAnalysisData {
public:
    static constexpr int32_t kNoRefresh = -1;

    // Adds a frame to the whole page. What was added before a failure stays. The whole page is ready to be evaluated
    // once Complete has put in order what the appends gathered.
    bool Append(const CPageAnalysisData& frame);
    void Complete();

    std::shared_ptr<const Configuration> m_pConfiguration; // whole-page data has none

    // Forms
    std::vector<FormRecord> m_Forms;
    int32_t m_nFormCount = 0; // as the page reported it
    int32_t m_nFormsWithInputs = 0;
    int32_t m_nPasswordForms = 0;

    // Links
    std::vector<std::wstring> m_Links; // every target, in page order
    std::vector<std::wstring> m_HttpLinks;
    std::vector<std::wstring> m_BadLinks;
    std::vector<std::wstring> m_RelativeLinks;
    WordCounter m_LinkUrlCounts;
    WordCounter m_LinkHostCounts;
    WordCounter m_LinkTrustedCounts; // by the name of the trusted domain
    WordCounter m_LinkOtherHostCounts;
    WordCounter m_RelativeLinkCounts;
    uint32_t m_nLinkStatistic = 0;    // links to trusted domains
    std::wstring m_LinkStatisticText; // the trusted domain that most of them point to
    std::wstring m_AnchorTexts;       // joined by blanks
    bool m_bLinkStatisticDone = false;

    // Images
    std::vector<std::wstring> m_ImageSources; // side by side with the widths and heights
    std::vector<int32_t> m_ImageWidths;
    std::vector<int32_t> m_ImageHeights;
    std::vector<std::wstring> m_ImageUrls;
    std::vector<std::wstring> m_BadImageUrls;
    std::vector<std::wstring> m_RelativeImages;
    std::vector<std::wstring> m_ImagePaths; // the keys of m_ImagePathCounts, in order once the page is complete
    WordCounter m_ImageUrlCounts;
    WordCounter m_ImageHostCounts;
    WordCounter m_ImageTrustedCounts;
    WordCounter m_ImageOtherHostCounts;
    WordCounter m_ImagePathCounts;
    WordCounter m_RelativeImageCounts;
    uint32_t m_nImageStatistic = 0; // images on trusted domains
    std::wstring m_ImageStatisticText;
    int32_t m_nImageArea = 0;
    uint32_t m_nDistinctImageUrls = 0;
    uint32_t m_nSameHostImages = 0;
    bool m_bImageStatisticDone = false;
    bool m_bImagePathsInOrder = true;

    // Scripts
    std::vector<std::wstring> m_ScriptTexts; // those from the URL cache keep their case
    std::vector<std::wstring> m_ScriptLanguages;
    std::vector<std::wstring> m_ScriptSources;
    std::vector<std::wstring> m_HttpScriptSources;
    std::vector<std::wstring> m_ScriptUrls;
    std::vector<std::wstring> m_BadScriptUrls;
    std::vector<std::wstring> m_RelativeScriptSources;
    WordCounter m_ScriptUrlCounts;
    WordCounter m_ScriptHostCounts;
    WordCounter m_ScriptTrustedCounts;
    WordCounter m_ScriptOtherHostCounts;
    WordCounter m_RelativeScriptCounts;
    int32_t m_nScriptCount = 0;
    int32_t m_nSourcedScripts = 0;
    uint32_t m_nScriptStatistic = 0; // distinct script hosts on trusted domains
    bool m_bScriptStatisticDone = false;

    TextData m_TextData;
    UrlData m_PageUrl;
    UrlData m_SecondUrl; // the same, except behind a web proxy: then one is the proxy's URL and one the target's
    std::wstring m_Referrer;

    // Counts and page-wide lists
    int32_t m_nVisibleParagraphs = 0;
    int32_t m_nParagraphs = 0;
    int32_t m_nLineBreaks = 0;
    int32_t m_nTableRows = 0;
    int32_t m_nTextInputs = 0;
    int32_t m_nPasswordInputs = 0;
    int32_t m_nFileInputs = 0;
    int32_t m_nSelects = 0;
    int32_t m_nTextAreas = 0;
    int32_t m_nElementCount = 0;
    int32_t m_nRefreshDelay = kNoRefresh; // seconds; read in test mode only
    bool m_bHasFlash = false;
    std::vector<std::wstring> m_ButtonTexts;
    std::vector<std::wstring> m_LinkTexts;
    std::vector<std::wstring> m_Frames;
    std::vector<std::wstring> m_IFrames;
    std::vector<std::wstring> m_Comments;
    std::vector<std::wstring> m_BackgroundImages;
    std::wstring m_BackgroundImage;
    std::wstring m_BackgroundImageExtension;
    std::wstring m_FaviconHost;
    std::wstring m_DocumentHtml; // test mode only; case kept
    std::wstring m_TextInputValues;

    std::wstring m_PageSignature; // a letter for each visual item; case kept
    bool m_bEndOfPage = false;
    bool m_bTextAsImages = false; // set by the detection method that looks for it
    bool m_bComplete = false;
    std::array<std::wstring, 6> m_ReservedTexts; // always empty; the result dump has places for them
    std::vector<std::wstring> m_Tags;            // case kept
};

} // namespace hexpane
