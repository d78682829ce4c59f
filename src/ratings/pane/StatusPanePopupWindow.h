#pragma once

#include "ratings/pane/PanePlacement.h"
#include "ratings/pane/PaneStateInfo.h"
#include "ratings/pane/PaneStrings.h"
#include "ratings/pane/PopupWindowBase.h"
#include "ratings/pane/StatusPaneListener.h"

#include <map>
#include <optional>

namespace hexpane {

// The popup that shows a site's rating, threats and shopping information, with an arrow that points at its rating
// image. The owner builds the states once and then, for each site, sets a state and shows the pane. The control loads
// the template and calls back, upon which the pane fills it in.
//
// Everything happens on the browser's thread. The owner's operations may throw; the control's do not.
class CStatusPanePopupWindow final : public CPopupWindowBase {
public:
    // Loads the texts of every state from the branding module.
    HRESULT InitStates(HMODULE resources);

    // E_FAIL for a state that does not exist, which becomes the current one all the same.
    HRESULT SetState(PaneState state, IThreatInfo* threats, IShoppingInfo* shopping);

    // An anchor that is all zeros stands for the top edge of the page.
    HRESULT Show(HMODULE resources, IPopupHostService* popupHost, IBrowserService* site, const RECT& anchor,
                 PopupSide placement);

    void SetListener(IStatusPaneListener* listener) { m_listener = listener; }

    HRESULT SetDocument(IPopupDocument* document) override;
    HRESULT Place(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override;
    HRESULT OnKey(IPopupElement* element, IPopupKeyEvent* event, uint8_t* handled) override;
    HRESULT OnClosed() override { return NotifyListener(); }
    HRESULT OnClick(const wchar_t* id, IPopupElement* element, uint8_t* handled) override;

private:
    static constexpr uint32_t kRedraw = 1; // the argument of every Commit

    enum class Content { Text, Html };

    struct Offset {
        int64_t x;
        int64_t y;
    };

    void FinalRelease() override { ClearStates(); }

    // StatusPanePopupWindow.cpp: the window, its input and its elements.
    static const wchar_t* GetTemplateName() { return L"SiteRatingPane.html"; }
    RECT GetAnchorRect(const RECT& requested);
    HWND GetFrameWindow();
    HWND GetContentWindow();
    RECT GetContentRect();
    std::optional<PaneSurroundings> GetSurroundings(IPopupControl& control, POINT proposed);
    void ApplyArrow(const PaneArrow& arrow);
    void ApplyPointerOfSide();
    HRESULT NotifyListener();
    void RunCommand(const wchar_t* id);
    bool HandleKey(IPopupKeyEvent& event);
    Bstr GetHelpTopic();
    void OpenHelp(const Bstr& topic);
    RefPtr<IPopupElement> FindElement(const char* id);
    HRESULT SetElementAttribute(const char* id, const char* name, const wchar_t* value);
    HRESULT SetElementHtml(const char* id, std::wstring_view text, Content content = Content::Html);
    static HRESULT WriteElement(IPopupElement& element, std::wstring_view text, Content content);
    HRESULT HideElement(const char* id);
    HRESULT SetShown(const char* id, bool shown);

    // StatusPaneStates.cpp: the state table.
    HRESULT AddState(PaneState state, PaneString ratingText, PaneString description, PaneString buttonText);
    HRESULT AddShoppingState(PaneState state, PaneState base, bool safeSite, PaneString extraText);
    HRESULT SetStateHelpId(PaneState state, const wchar_t* topic);
    RefPtr<IPaneStateInfo> GetStateInfo(PaneState state) const;
    static const wchar_t* GetStateClass(PaneState state);
    void ApplyStateHint();
    void ClearStates();
    std::wstring_view LoadText(PaneString id) const { return LoadPaneString(m_resources, id); }

    // StatusPaneContent.cpp: the rating and the threats.
    void OnDocumentComplete(IPopupDocument* document);
    HRESULT RenderState(PaneState state);
    void FillGeneral(IPaneStateInfo& info);
    bool FillText(const char* id, const Bstr& text);
    std::wstring GetDomainText(IPaneStateInfo& info, IThreatInfo* threats);
    std::wstring GetRatedSite(IThreatInfo& threats);
    std::wstring GetPageUrl();
    void FillDescription(IPaneStateInfo& info, IThreatInfo* threats);
    void FillLinks(IPaneStateInfo& info, bool localPage);
    HRESULT FillThreats(IThreatInfo* threats);
    // The rows of the threats table in the pane's page, numbered as its element ids are. The last one holds the total,
    // or on a shop's pane its threats.
    enum class ThreatRow { Computer = 1, Identity = 2, Annoyances = 3, Summary = 4 };
    HRESULT SetThreatRow(ThreatRow row, PaneString label, uint64_t count);

    // StatusPaneShopping.cpp: the shopping information.
    void FillThreatsAndShopping(IPaneStateInfo& info);
    bool IsUnsafeShop() const;
    HRESULT FillShopList(uint32_t flags);
    bool FillCategoryLists(IShoppingInfo& shopping, bool safeSite);
    HRESULT FillCategoryList(PaneString description, const char* descriptionId, const char* listId, IStringList* list);

    PaneState m_state = PaneState::None;
    std::map<PaneState, RefPtr<IPaneStateInfo>> m_states;
    IStatusPaneListener* m_listener = nullptr;

    RefPtr<IPopupHostService> m_popupHost;
    RefPtr<IBrowserService> m_site;
    HMODULE m_resources = nullptr;
    Bstr m_resourceProtocol;
    qzModuleHolder m_urlMon;

    RECT m_anchor{};
    std::optional<Offset> m_anchorOffset; // from the frame window's corner, as of the first placement of this popup
    HWND m_frameWindow = nullptr;
    HWND m_contentWindow = nullptr;
    RefPtr<IPopupElement> m_body;
};

} // namespace hexpane
