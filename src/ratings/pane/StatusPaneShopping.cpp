#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "ratings/pane/PaneText.h"
#include "ratings/pane/StatusPanePopupWindow.h"

#include <vector>

namespace hexpane {
namespace {

// The shopping flags. Each of the lowest six is an item of the shop list:
//
//     bit 7 6           5 4          3 2 1 0
//         certificates  complaints   merits
constexpr uint32_t kMerits = 0x0F;
constexpr uint32_t kComplaints = 0x30;
constexpr uint32_t kCertificates = 0xC0;

constexpr uint32_t kFirstCertificate = 0x40;
constexpr uint32_t kSecondCertificate = 0x80;
constexpr uint32_t kMeritOfFirstCertificate = 0x01;
constexpr uint32_t kLargeRetailer = 0x02;
constexpr uint32_t kMeritOfSecondCertificate = 0x04;
constexpr uint32_t kMeritOfBothCertificates = 0x08;

constexpr unsigned kShopItemBits = 6;
constexpr unsigned kMaxShopItems = 3;

bool HasBothCertificates(uint32_t flags)
{
    return (flags & kCertificates) == kCertificates;
}

// A safe site shows only what speaks for it, any other only what speaks against it.
uint32_t FlagsToShow(uint32_t flags, bool safeSite)
{
    if (flags & kFirstCertificate)
        flags |= kMeritOfFirstCertificate;
    if (flags & kSecondCertificate)
        flags |= kMeritOfSecondCertificate;
    if (HasBothCertificates(flags))
        flags |= kMeritOfBothCertificates;
    return flags & ~kLargeRetailer & (safeSite ? kCertificates | kMerits : kComplaints);
}

const wchar_t* ShopItemImage(uint32_t item, uint32_t flags, bool unsafeShop)
{
    if (item & kMerits)
        return HasBothCertificates(flags) ? L"statpane_Tolvar_CheckMark.png" : L"statpane_Green_Shopping_Status.png";
    return unsafeShop ? L"statpane_bad_Shopping_Status.png" : L"statpane_Caution_Shopping_Status.png";
}

std::wstring BuildShopList(HMODULE resources, uint32_t flags, bool unsafeShop)
{
    std::wstring html;
    for (unsigned bit = 0, items = 0; bit < kShopItemBits && items < kMaxShopItems; ++bit) {
        const uint32_t item = 1U << bit;
        const auto id = static_cast<PaneString>(static_cast<unsigned>(PaneString::FirstShopItem) + bit);
        const std::wstring_view text = flags & item ? LoadPaneString(resources, id) : std::wstring_view();
        if (text.empty())
            continue;
        html.append(L"<li><div><img src=\"").append(ShopItemImage(item, flags, unsafeShop)).append(L"\" /><br/>");
        html.append(text).append(L"</div></li>");
        ++items;
    }
    return html;
}

std::vector<std::wstring> ReadNames(IStringList& list, uint32_t count)
{
    std::vector<std::wstring> names;
    for (uint32_t i = 0; i < count; ++i) {
        if (Bstr name; SUCCEEDED(list.GetAt(i, name.Put())) && !name.IsNull())
            names.emplace_back(name.CStr());
    }
    return names;
}

} // namespace

void CStatusPanePopupWindow::FillThreatsAndShopping(IPaneStateInfo& info)
{
    const auto state = Query<IShoppingStateInfo>(&info);
    if (!state) {
        Trace(Severity::Information, L"Pane state {} is not about a shop", m_state);
        return;
    }
    RefPtr<IShoppingInfo> shopping;
    if (!GetDocument() || FAILED(state->GetShoppingInfo(shopping.Put()))) {
        Trace(Severity::Error, L"Pane state {} has no document or no shopping information", m_state);
        return;
    }

    if (const auto table = FindElement("Threats")) {
        uint32_t count = 0;
        shopping->GetShoppingCount(&count);
        SetThreatRow(ThreatRow::Summary, PaneString::ShoppingThreats, count);
        table->Commit(kRedraw);
    }

    bool safeSite = false;
    state->GetShoppingFlag(&safeSite);
    SetElementAttribute("ShoppingContentArea", "class", IsUnsafeShop() ? L"red" : safeSite ? L"green" : L"yellow");
    FillText("ShoppingCaption", TextOf(*state, &IShoppingStateInfo::GetShoppingCaption));

    uint32_t flags = 0;
    shopping->GetShoppingFlags(&flags);
    FillShopList(FlagsToShow(flags, safeSite));

    bool hasContent = flags != 0;
    if (flags & kCertificates) {
        if (FillText("VerySecureText", TextOf(*state, &IShoppingStateInfo::GetShoppingExtraText)))
            SetShown("VerySecureText", true);
    } else {
        SetShown("LargeRetailer", false);
        if (m_state != PaneState::Secured && FillCategoryLists(*shopping, safeSite))
            hasContent = true;
    }

    if (!hasContent) {
        Trace(Severity::Error, L"There is nothing to say about the shop");
        SetElementAttribute("ShoppingContentArea", "class", L"");
    }
}

bool CStatusPanePopupWindow::IsUnsafeShop() const
{
    return m_state == PaneState::UnsafeBadShop || m_state == PaneState::BrowserBlockedBadShop ||
           m_state == PaneState::BrowserWarnedBadShop;
}

HRESULT CStatusPanePopupWindow::FillShopList(uint32_t flags)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        const auto list = FindElement("ShopList");
        if (!list)
            return E_FAIL;
        SetShown("ShopList", flags != 0);
        if (flags == 0)
            return S_FALSE;

        const std::wstring html = BuildShopList(m_resources, flags, IsUnsafeShop());
        if (html.empty())
            return E_FAIL;
        WriteElement(*list, html, Content::Html);
        return S_OK;
    });
}

// Tells whether any of them has something in it.
bool CStatusPanePopupWindow::FillCategoryLists(IShoppingInfo& shopping, bool safeSite)
{
    struct Category {
        HRESULT (IShoppingInfo::*getList)(IStringList**);
        bool safeSitesOnly;
        PaneString description;
        const char* descriptionId;
        const char* listId;
        const char* containerId;
    };
    static constexpr Category kCategories[] = {
        {&IShoppingInfo::GetBrands, true, PaneString::OfficialBrands, "OfficialDesc", "Brands",
         "OfficalBrandsContainer"},
        {&IShoppingInfo::GetAuthResellers, true, PaneString::AuthorisedResellers, "AuthResellerDesc", "AuthResellers",
         "AuthResellerContainer"},
        {&IShoppingInfo::GetMerchants, false, PaneString::ReportedBy, "ReportedBy", "Merchants", "MerchantsContainer"},
    };

    bool any = false;
    for (const Category& category : kCategories) {
        if (category.safeSitesOnly && !safeSite)
            continue;
        RefPtr<IStringList> list;
        (shopping.*category.getList)(list.Put());
        const bool filled =
            FillCategoryList(category.description, category.descriptionId, category.listId, list.Get()) == S_OK;
        SetShown(category.containerId, filled);
        any = any || filled;
    }
    return any;
}

HRESULT CStatusPanePopupWindow::FillCategoryList(PaneString description, const char* descriptionId, const char* listId,
                                                 IStringList* list)
{
    if (!list) {
        Trace(Severity::Error, L"There is no list for {}", listId);
        return E_INVALIDARG;
    }
    const auto element = FindElement(listId);
    if (!element) {
        Trace(Severity::Error, L"The template has no element {}", listId);
        return E_FAIL;
    }
    uint32_t count = 0;
    if (FAILED(list->GetCount(&count)) || count == 0) {
        Trace(Severity::Information, L"The list for {} is empty", listId);
        return S_FALSE;
    }

    if (const std::wstring_view text = LoadText(description); !text.empty()) {
        SetElementHtml(descriptionId, text);
        WriteElement(*element, JoinNamesAsHtml(ReadNames(*list, count)), Content::Html);
    }
    return S_OK;
}

} // namespace hexpane
