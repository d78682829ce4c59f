#include "base/diagnostics/Trace.h"
#include "frame/ProductInfo.h"
#include "ratings/pane/PaneProbes.h"
#include "ratings/pane/StatusPanePopupWindow.h"

namespace hexpane {
namespace {

using State = PaneState;
using Text = PaneString;

struct HelpTopics {
    const wchar_t* standalone;
    const wchar_t* suite;
};

struct BaseState {
    State state;
    Text ratingText;
    Text description;
    const wchar_t* styleClass;
    HelpTopics help;
};

// Takes its texts from its base state.
struct ShoppingState {
    State state;
    State base;
    bool safeSite;
    Text extraText;
    const wchar_t* styleClass;
    HelpTopics help;
};

constexpr HelpTopics kSafeHelp{L"Kvlt_Site_OK", L"Toolbar_OK"};
constexpr HelpTopics kBrowserHelp{L"Kvlt_Site_Unsafe", L"Unsafe_Site_BrowserWarn_KQD"};
constexpr HelpTopics kSafeShopHelp{L"Kvlt_Site_Shop", L"Ovex_Identity_Protection_safe_site_LB"};
constexpr HelpTopics kBadShopHelp{L"Kvlt_Risk_Detected", L"Ovex_Identity_Protection_risk_detected_LB"};

// clang-format off
constexpr BaseState kBaseStates[] = {
    {State::Safe, Text::SafeRating, Text::SafeDescription, L"neutral", kSafeHelp},
    {State::SafeUnrated, Text::SafeRating, Text::SafeUnratedDescription, L"neutral", kSafeHelp},
    {State::Untested, Text::UntestedRating, Text::UntestedDescription, L"unknown",
        {L"Kvlt_Site_Untested", L"Ovex_Identity_Protection_unknown_site_LB"}},
    {State::Trusted, Text::TrustedRating, Text::TrustedDescription, L"nauth",
        {L"Kvlt_Site_Trusted", L"Toolbar_trusted"}},
    {State::Unsafe, Text::UnsafeRating, Text::UnsafeDescription, L"red",
        {L"Kvlt_Site_Unsafe", L"Ovex_Identity_Protection_unsafe_site_LB"}},
    {State::Fraud, Text::FraudRating, Text::FraudDescription, L"red",
        {L"Kvlt_Fraud", L"Toolbar_bad"}},
    {State::Suspicious, Text::SuspiciousRating, Text::SuspiciousDescription, L"red",
        {L"Kvlt_Site_Suspicious", L"Toolbar_suspicious"}},
    {State::NotChecked, Text::NotCheckedRating, Text::NotCheckedDescription, L"unknown",
        {L"Toolbar_OK", L"Toolbar_OK"}},
    {State::TurnedOff, Text::TurnedOffRating, Text::TurnedOffDescription, L"unknown",
        {L"Toolbar_JRT_off", L"Toolbar_JRT_off"}},
    {State::Caution, Text::CautionRating, Text::None, L"warn",
        {L"Kvlt_Caution", L"Ovex_ID_browse_with_caution_LB"}},
    {State::BrowserBlocked, Text::UnsafeRating, Text::BrowserBlockedDescription, L"red", kBrowserHelp},
    {State::BrowserWarned, Text::UnsafeRating, Text::BrowserWarnedDescription, L"red", kBrowserHelp},
};

constexpr ShoppingState kShoppingStates[] = {
    {State::SafeShop, State::Safe, true, Text::None, L"neutral_shop", kSafeShopHelp},
    {State::SafeGoodShop, State::Safe, true, Text::None, L"neutral_shop", kSafeShopHelp},
    {State::Secured, State::Trusted, true, Text::SecuredExtra, L"nsecured",
        {L"Kvlt_Secured", L"Tolvar_Secured_ZOW"}},
    {State::CautionBadShop, State::Caution, false, Text::None, L"warn_shop", kBadShopHelp},
    {State::UnsafeBadShop, State::Unsafe, false, Text::None, L"red_shop", kBadShopHelp},
    {State::SafeBadShop, State::Caution, false, Text::None, L"warn_shop", kBadShopHelp},
    {State::BrowserBlockedBadShop, State::BrowserBlocked, false, Text::None, L"red_shop",
        {L"Kvlt_Unsafe_Site_BrowserBad", L"Unsafe_Site_BrowserBad_ShopBad_KQD"}},
    {State::BrowserWarnedBadShop, State::BrowserWarned, false, Text::None, L"red_shop",
        {L"Kvlt_Unsafe_Site_BrowserWarn", L"Unsafe_Site_BrowserWarn_ShopBad_KQD"}},
};
// clang-format on

// A text that could not be loaded leaves its field as it is.
template <class Info>
bool SetIfLoaded(std::type_identity_t<Info>& info, HRESULT (Info::*setter)(const wchar_t*), std::wstring_view text)
{
    return !text.empty() && SUCCEEDED((info.*setter)(std::wstring(text).c_str()));
}

} // namespace

HRESULT CStatusPanePopupWindow::InitStates(HMODULE resources)
{
    m_resources = resources;
    const bool standalone = ProductInfo::Instance().IsStandalone();
    const auto topicOf = [&](const HelpTopics& help) { return standalone ? help.standalone : help.suite; };

    for (const BaseState& row : kBaseStates) {
        if (standalone && row.state == State::TurnedOff)
            AddState(row.state, row.ratingText, Text::TurnedOffStandaloneDescription, Text::TurnedOffStandaloneButton);
        else
            AddState(row.state, row.ratingText, row.description, Text::None);
        SetStateHelpId(row.state, topicOf(row.help));
    }
    for (const ShoppingState& row : kShoppingStates) {
        AddShoppingState(row.state, row.base, row.safeSite, row.extraText);
        SetStateHelpId(row.state, topicOf(row.help));
    }
    return S_OK;
}

HRESULT CStatusPanePopupWindow::AddState(PaneState state, PaneString ratingText, PaneString description,
                                         PaneString buttonText)
{
    if (m_states.contains(state)) {
        Trace(Severity::Error, L"Pane state {} exists already", state);
        return E_INVALIDARG;
    }

    const auto info = MakePaneStateInfo();
    SetIfLoaded(*info, &IPaneStateInfo::SetCaption, LoadText(Text::Caption));
    SetIfLoaded(*info, &IPaneStateInfo::SetRatingText, LoadText(ratingText));
    SetIfLoaded(*info, &IPaneStateInfo::SetDescription, LoadText(description));
    if (!SetIfLoaded(*info, &IPaneStateInfo::SetButtonText, LoadText(buttonText)))
        SetIfLoaded(*info, &IPaneStateInfo::SetFullReportText, LoadText(Text::FullReport));
    info->SetStateId(state);
    m_states.emplace(state, info);
    return S_OK;
}

HRESULT CStatusPanePopupWindow::AddShoppingState(PaneState state, PaneState base, bool safeSite, PaneString extraText)
{
    const auto baseInfo = GetStateInfo(base);
    if (!baseInfo || m_states.contains(state)) {
        Trace(Severity::Error, L"Pane state {} exists already, or its base {} does not", state, base);
        return E_INVALIDARG;
    }

    const auto info = MakeShoppingStateInfo();
    baseInfo->CopyTo(info.Get());
    info->SetStateId(state);
    info->SetShoppingFlag(safeSite);
    SetIfLoaded(*info, &IShoppingStateInfo::SetShoppingCaption, LoadText(Text::ShoppingCaption));
    SetIfLoaded(*info, &IShoppingStateInfo::SetShoppingExtraText, LoadText(extraText));
    m_states.emplace(state, info);
    return S_OK;
}

HRESULT CStatusPanePopupWindow::SetStateHelpId(PaneState state, const wchar_t* topic)
{
    const auto info = GetStateInfo(state);
    const std::wstring caption(LoadText(Text::Help));
    return info && !caption.empty() ? info->SetHelp(caption.c_str(), topic) : E_INVALIDARG;
}

RefPtr<IPaneStateInfo> CStatusPanePopupWindow::GetStateInfo(PaneState state) const
{
    const auto found = m_states.find(state);
    return found != m_states.end() ? found->second : nullptr;
}

const wchar_t* CStatusPanePopupWindow::GetStateClass(PaneState state)
{
    for (const BaseState& row : kBaseStates) {
        if (row.state == state)
            return row.styleClass;
    }
    for (const ShoppingState& row : kShoppingStates) {
        if (row.state == state)
            return row.styleClass;
    }
    return L"unknown";
}

HRESULT CStatusPanePopupWindow::SetState(PaneState state, IThreatInfo* threats, IShoppingInfo* shopping)
{
    m_state = state;
    const auto info = GetStateInfo(state);
    if (!info) {
        Trace(Severity::Error, L"There is no pane state {}", state);
        return E_FAIL;
    }

    info->SetSiteText(nullptr);
    info->SetThreatInfo(threats, nullptr);
    if (const auto shoppingState = Query<IShoppingStateInfo>(info))
        shoppingState->SetShoppingInfo(shopping);
    return S_OK;
}

void CStatusPanePopupWindow::ApplyStateHint()
{
    if (m_state != State::TurnedOff || !m_listener || !m_listener->AllowsStateHint() || !QueryPasswordModuleFlag())
        return;
    if (const auto info = GetStateInfo(State::TurnedOff))
        SetIfLoaded(*info, &IPaneStateInfo::SetButtonText, LoadText(Text::TurnedOffHintButton));
}

void CStatusPanePopupWindow::ClearStates()
{
    Trace(Severity::Information, L"Dropping {} pane states", m_states.size());
    NotifyListener();
    m_states.clear();
}

} // namespace hexpane
