#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "base/url/UrlPasswords.h"
#include "frame/HostAccess.h"
#include "ratings/pane/PaneProbes.h"
#include "ratings/pane/PaneText.h"
#include "ratings/pane/StatusPanePopupWindow.h"

namespace hexpane {
namespace {

using StringUtilities::StartsWithNoCase;

constexpr size_t kMaxPageUrlLength = 2048;
constexpr uint32_t kFirstVersionWithIdn = 7;
constexpr uint32_t kBodyFlags = 0x20008;
constexpr uint32_t kAllFlags = 0xFFFFFFFF;

enum class Details { Threats, DescriptionAndThreats, Description };

Details DetailsOf(PaneState state)
{
    using enum PaneState;
    switch (state) {
    case Safe:
    case Secured:
    case SafeShop:
    case SafeGoodShop:
    case Caution:
    case CautionBadShop:
    case Unsafe:
    case UnsafeBadShop:
    case SafeBadShop:
        return Details::Threats;
    case BrowserBlocked:
    case BrowserBlockedBadShop:
    case BrowserWarned:
    case BrowserWarnedBadShop:
        return Details::DescriptionAndThreats;
    default:
        return Details::Description;
    }
}

bool IsSafe(PaneState state)
{
    return state == PaneState::Safe || state == PaneState::SafeShop || state == PaneState::SafeGoodShop;
}

bool IsLocalPage(std::wstring_view url)
{
    return StartsWithNoCase(url, L"file://") || StartsWithNoCase(url, L"mhtml:") || StartsWithNoCase(url, L"res://");
}

} // namespace

HRESULT CStatusPanePopupWindow::SetDocument(IPopupDocument* document)
{
    const RefPtr self(this);
    return Guarded([&] { OnDocumentComplete(document); }) ? S_OK : E_FAIL;
}

void CStatusPanePopupWindow::OnDocumentComplete(IPopupDocument* document)
{
    CPopupWindowBase::SetDocument(document);
    if (!document)
        return;

    const auto body = FindElement("body");
    m_body = body;
    ApplyStateHint();
    if (const HRESULT result = RenderState(m_state); FAILED(result))
        Trace(Severity::Error, L"Cannot render pane state {}: {}", m_state, Hex(result));
    if (body)
        body->SetElementFlags(kBodyFlags, kAllFlags, kRedraw);
}

HRESULT CStatusPanePopupWindow::RenderState(PaneState state)
{
    const auto info = GetStateInfo(state);
    if (!info)
        return E_INVALIDARG;
    FillGeneral(*info);
    FillThreatsAndShopping(*info);
    ApplyPointerOfSide();
    return S_OK;
}

void CStatusPanePopupWindow::FillGeneral(IPaneStateInfo& info)
{
    RefPtr<IThreatInfo> threats;
    RefPtr<IObjectBase> second;
    info.GetThreatInfo(threats.Put(), second.Put());

    SetElementAttribute("ContentArea", "state", GetStateClass(m_state));
    FillText("Caption", TextOf(info, &IPaneStateInfo::GetCaption));

    const std::wstring domain = GetDomainText(info, threats.Get());
    if (!domain.empty()) {
        // The page's URL stands here when no site was rated; the host shows it without its password.
        const std::wstring shown = UrlWithoutPassword(domain.substr(0, domain.find_first_of(L"#?")));
        SetElementHtml("Domain", shown, Content::Text);
        SetElementAttribute("Domain", "title", shown.c_str());
    }

    if (const auto title = LoadText(PaneString::Title); !title.empty())
        SetElementHtml("StatusPaneTitle", title);
    if (m_state != PaneState::Secured)
        FillText("RatingText", TextOf(info, &IPaneStateInfo::GetRatingText));
    FillDescription(info, threats.Get());
    FillLinks(info, IsLocalPage(domain));
}

// Tells whether there was a text.
bool CStatusPanePopupWindow::FillText(const char* id, const Bstr& text)
{
    if (text.IsNull())
        return false;
    SetElementHtml(id, text.View());
    return true;
}

std::wstring CStatusPanePopupWindow::GetDomainText(IPaneStateInfo& info, IThreatInfo* threats)
{
    if (m_resourceProtocol.IsNull() && m_site)
        m_site->GetResourceProtocol(m_resourceProtocol.Put());

    std::wstring text = threats ? GetRatedSite(*threats) : std::wstring();
    if (text.empty())
        text = GetPageUrl();

    const bool ownPage = !m_resourceProtocol.IsEmpty() && StartsWithNoCase(text, m_resourceProtocol.View());
    return text.empty() || ownPage ? TextOf(info, &IPaneStateInfo::GetSiteText).String() : text;
}

std::wstring CStatusPanePopupWindow::GetRatedSite(IThreatInfo& threats)
{
    std::wstring site = TextOf(threats, &IThreatInfo::GetSite).String();
    if (site.empty() || !m_site || !IsBrowserAtLeast(*m_site, BrowserType::First, kFirstVersionWithIdn))
        return site;

    if (!m_urlMon)
        m_urlMon.Reset(LoadSystemLibrary(L"UrlMon.dll"));
    return ToDisplaySite(site, m_urlMon ? FindExport<CreateUriFunction>(m_urlMon.Get(), "CreateUri") : nullptr);
}

std::wstring CStatusPanePopupWindow::GetPageUrl()
{
    RefPtr<IHostDocument> page;
    if (!m_site || FAILED(m_site->GetDocument(page.Put())) || !page)
        return {};
    return std::wstring(TextOf(*page, &IHostDocument::GetURL).View().substr(0, kMaxPageUrlLength));
}

void CStatusPanePopupWindow::FillDescription(IPaneStateInfo& info, IThreatInfo* threats)
{
    const Details details = DetailsOf(m_state);
    SetShown("StatusPaneDesc", details != Details::Threats);

    if (details == Details::Description) {
        SetShown("Threats", false);
        FillText("StatusPaneDesc", TextOf(info, &IPaneStateInfo::GetDescription));
        if (FillText("ErrorButton", TextOf(info, &IPaneStateInfo::GetButtonText)))
            SetShown("ErrorButton", true);
        return;
    }

    if (details == Details::DescriptionAndThreats)
        FillText("StatusPaneDesc", TextOf(info, &IPaneStateInfo::GetDescription));
    SetShown("Threats", true);
    FillThreats(threats);
}

void CStatusPanePopupWindow::FillLinks(IPaneStateInfo& info, bool localPage)
{
    if (!FillText("Help", TextOf(info, &IPaneStateInfo::GetHelpCaption)))
        HideElement("Help");
    if (localPage || !FillText("FullReport", TextOf(info, &IPaneStateInfo::GetFullReportText)))
        HideElement("FullReport");

    HideElement("RateSite");
    if (!IsRatingServiceAvailable() || m_state == PaneState::TurnedOff)
        HideElement("FullReport");
}

HRESULT CStatusPanePopupWindow::FillThreats(IThreatInfo* threats)
{
    const bool safe = IsSafe(m_state);
    if (!safe && !threats) {
        Trace(Severity::Error, L"Pane state {} has no threat information", m_state);
        return E_INVALIDARG;
    }
    const auto table = FindElement("Threats");
    if (!table) {
        Trace(Severity::Error, L"The template has no table of threats");
        return E_FAIL;
    }

    uint32_t computer = 0;
    uint32_t identity = 0;
    uint32_t annoy = 0;
    if (!safe) {
        threats->GetComputerCount(&computer);
        threats->GetIdentityCount(&identity);
        threats->GetAnnoyCount(&annoy);
    }
    SetThreatRow(ThreatRow::Computer, PaneString::ComputerThreats, computer);
    SetThreatRow(ThreatRow::Identity, PaneString::IdentityThreats, identity);
    SetThreatRow(ThreatRow::Annoyances, PaneString::Annoyances, annoy);
    if (!safe)
        SetThreatRow(ThreatRow::Summary, PaneString::Annoyances, uint64_t{computer} + identity + annoy);
    return table->Commit(kRedraw);
}

HRESULT CStatusPanePopupWindow::SetThreatRow(ThreatRow row, PaneString label, uint64_t count)
{
    const std::wstring_view text = LoadText(label);
    if (text.empty())
        return E_FAIL;

    const std::string number = std::to_string(static_cast<int>(row));
    const std::string textId = "thread_text_r" + number;
    const std::string countId = "thread_cnt_r" + number;
    SetElementHtml(textId.c_str(), text);
    SetElementHtml(countId.c_str(), std::to_wstring(count));
    return SetElementAttribute(countId.c_str(), "class", count != 0 ? L"count" : L"none");
}

} // namespace hexpane
