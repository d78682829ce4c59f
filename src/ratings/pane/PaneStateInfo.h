#pragma once

#include "base/platform/Bstr.h"
#include "frame/ObjectBase.h"
#include "ratings/pane/PaneState.h"

#include <hexpane/Ratings.h>

// What the status pane shows in one of its states. These objects never leave the module, so a setter may throw: it
// does when it cannot copy its text. A null text is one that the state does not have. A getter gives a copy, or
// E_POINTER for a null out-pointer.
namespace hexpane {

struct IPaneStateInfo : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{9B5E46D0-FFCE-421F-96C5-96885EBC7A9C}");
    static constexpr GUID kAlternateIid = MakeGuid("{7E99223E-9578-43EC-A0AE-B94AD3775C1B}");

    virtual HRESULT GetStateId(PaneState* state) = 0;
    virtual HRESULT SetStateId(PaneState state) = 0;
    virtual HRESULT GetSiteText(BSTR* text) = 0;
    virtual HRESULT SetSiteText(const wchar_t* text) = 0;
    virtual HRESULT GetCaption(BSTR* text) = 0;
    virtual HRESULT SetCaption(const wchar_t* text) = 0;
    virtual HRESULT GetRatingText(BSTR* text) = 0;
    virtual HRESULT SetRatingText(const wchar_t* text) = 0;
    virtual HRESULT GetDescription(BSTR* text) = 0;
    virtual HRESULT SetDescription(const wchar_t* text) = 0;
    virtual HRESULT GetButtonText(BSTR* text) = 0;
    virtual HRESULT SetButtonText(const wchar_t* text) = 0;
    virtual HRESULT SetHelp(const wchar_t* caption, const wchar_t* topic) = 0;
    virtual HRESULT GetHelp(BSTR* caption, BSTR* topic) = 0;
    virtual HRESULT GetHelpCaption(BSTR* text) = 0;
    virtual HRESULT GetHelpTopic(BSTR* text) = 0;
    virtual HRESULT SetFullReportText(const wchar_t* text) = 0;
    virtual HRESULT GetFullReportText(BSTR* text) = 0;
    virtual HRESULT GetThreatInfo(IThreatInfo** threats, IObjectBase** second) = 0;
    virtual HRESULT SetThreatInfo(IThreatInfo* threats, IObjectBase* second) = 0;
    virtual HRESULT CopyTo(IPaneStateInfo* target) = 0; // all of the above but the state's id
};

struct IShoppingStateInfo : IPaneStateInfo {
    static constexpr GUID kIid = MakeGuid("{9E84CA95-A35D-409E-8F80-A20F9AC3A215}");

    virtual HRESULT SetShoppingFlag(bool safeSite) = 0;
    virtual HRESULT GetShoppingFlag(bool* safeSite) = 0;
    virtual HRESULT SetShoppingCaption(const wchar_t* text) = 0;
    virtual HRESULT GetShoppingCaption(BSTR* text) = 0;
    virtual HRESULT GetShoppingInfo(IShoppingInfo** shopping) = 0; // E_FAIL when there is none
    virtual HRESULT SetShoppingInfo(IShoppingInfo* shopping) = 0;
    virtual HRESULT GetShoppingExtraText(BSTR* text) = 0;
    virtual HRESULT SetShoppingExtraText(const wchar_t* text) = 0;
};

// Both throw std::bad_alloc.
RefPtr<IPaneStateInfo> MakePaneStateInfo();
RefPtr<IShoppingStateInfo> MakeShoppingStateInfo();

// The answer of one of the text getters; null when it fails.
template <class Info>
Bstr TextOf(std::type_identity_t<Info>& info, HRESULT (Info::*getter)(BSTR*))
{
    Bstr text;
    return SUCCEEDED((info.*getter)(text.Put())) ? std::move(text) : Bstr();
}

} // namespace hexpane
