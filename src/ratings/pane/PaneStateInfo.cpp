#include "ratings/pane/PaneStateInfo.h"

#include "base/platform/AtlException.h"

namespace hexpane {
namespace {

class TextField {
public:
    HRESULT Get(BSTR* out) const
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        return m_text.IsNull() ? S_OK : CopyToBstr(m_text.View(), out);
    }

    HRESULT Set(const wchar_t* text)
    {
        Bstr copy;
        if (text && FAILED(CopyToBstr(text, copy.Put())))
            throw CAtlException(E_OUTOFMEMORY);
        m_text = std::move(copy);
        return S_OK;
    }

    const wchar_t* Text() const { return m_text.Get(); }

private:
    Bstr m_text;
};

template <class T>
HRESULT Read(const T& value, T* out)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

template <class T>
HRESULT Write(T& field, std::type_identity_t<T> value)
{
    field = std::move(value);
    return S_OK;
}

template <class Interface>
class CStateInfoBase : public CObject<Interface> {
public:
    HRESULT GetStateId(PaneState* state) override { return Read(m_state, state); }
    HRESULT SetStateId(PaneState state) override { return Write(m_state, state); }
    HRESULT GetSiteText(BSTR* text) override { return m_siteText.Get(text); }
    HRESULT SetSiteText(const wchar_t* text) override { return m_siteText.Set(text); }
    HRESULT GetCaption(BSTR* text) override { return m_caption.Get(text); }
    HRESULT SetCaption(const wchar_t* text) override { return m_caption.Set(text); }
    HRESULT GetRatingText(BSTR* text) override { return m_ratingText.Get(text); }
    HRESULT SetRatingText(const wchar_t* text) override { return m_ratingText.Set(text); }
    HRESULT GetDescription(BSTR* text) override { return m_description.Get(text); }
    HRESULT SetDescription(const wchar_t* text) override { return m_description.Set(text); }
    HRESULT GetButtonText(BSTR* text) override { return m_buttonText.Get(text); }
    HRESULT SetButtonText(const wchar_t* text) override { return m_buttonText.Set(text); }
    HRESULT GetHelpCaption(BSTR* text) override { return m_helpCaption.Get(text); }
    HRESULT GetHelpTopic(BSTR* text) override { return m_helpTopic.Get(text); }
    HRESULT SetFullReportText(const wchar_t* text) override { return m_fullReportText.Set(text); }
    HRESULT GetFullReportText(BSTR* text) override { return m_fullReportText.Get(text); }

    HRESULT SetHelp(const wchar_t* caption, const wchar_t* topic) override
    {
        m_helpCaption.Set(caption);
        return m_helpTopic.Set(topic);
    }

    HRESULT GetHelp(BSTR* caption, BSTR* topic) override
    {
        if (!caption || !topic)
            return E_POINTER;
        Bstr captionCopy;
        if (FAILED(m_helpCaption.Get(captionCopy.Put())) || FAILED(m_helpTopic.Get(topic)))
            return E_OUTOFMEMORY;
        *caption = captionCopy.Detach();
        return S_OK;
    }

    HRESULT GetThreatInfo(IThreatInfo** threats, IObjectBase** second) override
    {
        if (!threats || !second)
            return E_POINTER;
        m_threats.CopyTo(threats);
        m_second.CopyTo(second);
        return S_OK;
    }

    HRESULT SetThreatInfo(IThreatInfo* threats, IObjectBase* second) override
    {
        m_threats = threats;
        m_second = second;
        return S_OK;
    }

    HRESULT CopyTo(IPaneStateInfo* target) override
    {
        if (!target)
            return E_POINTER;
        target->SetSiteText(m_siteText.Text());
        target->SetCaption(m_caption.Text());
        target->SetRatingText(m_ratingText.Text());
        target->SetDescription(m_description.Text());
        target->SetButtonText(m_buttonText.Text());
        target->SetFullReportText(m_fullReportText.Text());
        target->SetHelp(m_helpCaption.Text(), m_helpTopic.Text());
        return target->SetThreatInfo(m_threats.Get(), m_second.Get());
    }

private:
    void* FindInterface(const GUID& iid) override
    {
        if (iid == IPaneStateInfo::kIid || iid == IPaneStateInfo::kAlternateIid)
            return static_cast<IPaneStateInfo*>(this);
        return CObject<Interface>::FindInterface(iid);
    }

    PaneState m_state = PaneState::None;
    TextField m_siteText;
    TextField m_caption;
    TextField m_ratingText;
    TextField m_description;
    TextField m_buttonText;
    TextField m_fullReportText;
    TextField m_helpTopic;
    TextField m_helpCaption;
    RefPtr<IThreatInfo> m_threats;
    RefPtr<IObjectBase> m_second;
};

class CPaneStateInfo final : public CStateInfoBase<IPaneStateInfo> {};

class CShoppingStateInfo final : public CStateInfoBase<IShoppingStateInfo> {
public:
    HRESULT SetShoppingFlag(bool safeSite) override { return Write(m_safeSite, safeSite); }
    HRESULT GetShoppingFlag(bool* safeSite) override { return Read(m_safeSite, safeSite); }
    HRESULT SetShoppingCaption(const wchar_t* text) override { return m_shoppingCaption.Set(text); }
    HRESULT GetShoppingCaption(BSTR* text) override { return m_shoppingCaption.Get(text); }
    HRESULT SetShoppingInfo(IShoppingInfo* shopping) override { return Write(m_shopping, shopping); }
    HRESULT GetShoppingExtraText(BSTR* text) override { return m_extraText.Get(text); }
    HRESULT SetShoppingExtraText(const wchar_t* text) override { return m_extraText.Set(text); }

    HRESULT GetShoppingInfo(IShoppingInfo** shopping) override
    {
        if (!shopping)
            return E_POINTER;
        m_shopping.CopyTo(shopping);
        return m_shopping ? S_OK : E_FAIL;
    }

private:
    TextField m_shoppingCaption;
    TextField m_extraText;
    bool m_safeSite = false;
    RefPtr<IShoppingInfo> m_shopping;
};

} // namespace

RefPtr<IPaneStateInfo> MakePaneStateInfo()
{
    return MakeObject<CPaneStateInfo>();
}

RefPtr<IShoppingStateInfo> MakeShoppingStateInfo()
{
    return MakeObject<CShoppingStateInfo>();
}

} // namespace hexpane
