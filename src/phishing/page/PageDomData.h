#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hexpane {

struct DomHiddenInput {
    std::wstring m_Name;
    std::wstring m_Value;
    bool m_bHasName = false;
    bool m_bHasValue = false;
};

struct DomFormRecord {
    std::wstring m_Action;
    std::wstring m_SubmitValue;
    int32_t m_nInputs = 0;
    int32_t m_nTextInputs = 0;
    int32_t m_nHiddenInputs = 0;
    int32_t m_nSelects = 0;
    int32_t m_nTextAreas = 0;
    int32_t m_nPasswordInputs = 0;
    int32_t m_nSubmitInputs = 0;
    bool m_bCollected = false; // the walk read this form
    std::vector<DomHiddenInput> m_HiddenInputs;
};

struct DomImage {
    std::wstring m_Src;
    int32_t m_nWidth = 1;
    int32_t m_nHeight = 1;
};

// A page as it was taken on the browser's thread: either the string that the collection script returned, or what the
// walk copied from the document. It holds no browser object, so it can travel to the worker thread.
struct PageDomData {
    bool m_bCollectedString = false;
    std::wstring m_CollectedData;

    std::wstring m_BodyHtml;
    std::wstring m_Title;
    std::optional<std::wstring> m_BodyText;
    std::optional<std::wstring> m_DocumentHtml; // test mode only
    std::wstring m_Url;
    std::wstring m_Referrer;
    std::wstring m_BackgroundImage;
    std::wstring m_TextInputValues;
    std::wstring m_FaviconUrl;
    std::wstring m_RefreshContent;
    std::wstring m_PageSignature;

    uint32_t m_nFormCount = 0;
    uint32_t m_nElementCount = 0;
    uint32_t m_nParagraphs = 0;
    uint32_t m_nVisibleParagraphs = 0;
    uint32_t m_nLineBreaks = 0;
    uint32_t m_nTableRows = 0;
    uint32_t m_nTextInputs = 0;
    uint32_t m_nPasswordInputs = 0;
    uint32_t m_nFileInputs = 0;
    uint32_t m_nSelects = 0;
    uint32_t m_nTextAreas = 0;
    uint32_t m_nScriptCount = 0;
    uint32_t m_nSourcedScripts = 0;
    uint32_t m_nLinkCount = 0;
    bool m_bHasFlash = false;

    std::vector<DomFormRecord> m_Forms; // the first of the document's forms, those that the walk reads
    std::vector<DomImage> m_Images;
    std::vector<std::wstring> m_BackgroundImages;
    std::vector<std::wstring> m_ButtonTexts;
    std::vector<std::wstring> m_Frames;
    std::vector<std::wstring> m_IFrames;
    std::vector<std::wstring> m_LinkTexts; // of A elements
    std::vector<std::wstring> m_Comments;
    std::vector<std::wstring> m_LinkHrefs;
    std::vector<std::wstring> m_AnchorTexts; // of links and AREA elements
    std::vector<std::wstring> m_ScriptTexts;
    std::vector<std::wstring> m_ScriptLanguages;
    std::vector<std::wstring> m_ScriptSources;
    std::vector<std::wstring> m_TagNames;
};

} // namespace hexpane
