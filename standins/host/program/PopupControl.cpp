#include "standins/host/program/PopupControl.h"

#include "base/platform/Module.h"
#include "frame/OutParameter.h"

namespace hexpane::standin {
namespace {

constexpr int32_t kArrowSize = 20;

class Attribute final : public CObject<IPopupAttribute> {
public:
    explicit Attribute(std::wstring value) : m_value(std::move(value)) {}

    const wchar_t* GetValue() override { return m_value.c_str(); }

private:
    const std::wstring m_value;
};

// Changes are kept here until they are committed.
class Element final : public CObject<IPopupElement> {
public:
    Element(DriverLink& driver, std::string id) : m_driver(driver), m_id(std::move(id)) {}

    HRESULT SetInnerHtml(const char* html, uint64_t length) override { return Change("html", {html, html + length}); }
    HRESULT SetInnerText(const char* text, uint64_t length) override { return Change("text", {text, text + length}); }
    HRESULT SetAttribute(const char* name, const wchar_t* value) override
    {
        return Change("set", JsonText(value), name);
    }
    HRESULT RemoveAttribute(const char* name) override { return Change("remove", {}, name); }
    HRESULT SetElementFlags(uint32_t, uint32_t, uint32_t) override { return S_OK; }
    HRESULT GetEventFlags(uint32_t* flags) override { return CopyOut(0, flags); }

    HRESULT GetAttribute(const char* name, IPopupAttribute** attribute) override
    {
        const auto value = m_driver.Call("popupAttribute", JsonObject({{"id", m_id}, {"name", name}}));
        return value && value->isString() ? CopyOut(MakeObject<Attribute>(WideText(*value)), attribute) : E_FAIL;
    }

    HRESULT Commit(uint32_t) override
    {
        const Json::Value changes = std::exchange(m_changes, Json::arrayValue);
        return m_driver.Call("popupChange", JsonObject({{"id", m_id}, {"changes", changes}})) ? S_OK : E_FAIL;
    }

private:
    HRESULT Change(const char* kind, const Json::Value& value, const char* name = "")
    {
        m_changes.append(JsonObject({{"kind", kind}, {"name", name}, {"value", value}}));
        return S_OK;
    }

    DriverLink& m_driver;
    const std::string m_id;
    Json::Value m_changes{Json::arrayValue};
};

class PopupDocument final : public CObject<IPopupDocument> {
public:
    explicit PopupDocument(DriverLink& driver) : m_driver(driver) {}

    HRESULT GetElementById(const char* id, IPopupElement** element) override
    {
        RefPtr<IPopupElement> found = MakeObject<Element>(m_driver, id);
        RefPtr<IPopupAttribute> proof;
        return SUCCEEDED(found->GetAttribute("id", proof.Put())) ? CopyOut(found, element) : E_FAIL;
    }

private:
    DriverLink& m_driver;
};

class KeyEvent final : public CObject<IPopupKeyEvent> {
public:
    explicit KeyEvent(uint32_t code) : m_code(code) {}

    uint32_t QueryKeyFlag() override { return 1; }
    uint32_t IsKeyEvent() override { return 1; }
    uint32_t GetKeyCode() override { return m_code; }

private:
    const uint32_t m_code;
};

} // namespace

void PopupControl::Click(const std::string& elementId)
{
    uint8_t handled = 0;
    if (const RefPtr<IPopupWindowSink> sink = m_sink) {
        sink->OnElementEvent(MakeObject<Element>(m_driver, elementId).Get(), WideText(elementId).c_str(),
                             PopupEvent::Click, &handled);
    }
}

bool PopupControl::PressKey(uint32_t keyCode)
{
    uint8_t handled = 0;
    if (const RefPtr<IPopupWindowSink> sink = m_sink)
        sink->OnKey(nullptr, MakeObject<KeyEvent>(keyCode).Get(), &handled);
    return handled != 0;
}

HRESULT PopupControl::Show(HWND parent, const RECT* anchor, IBrowserService*, uint32_t)
{
    if (!anchor || !m_sink || m_template.empty() || m_window)
        return E_UNEXPECTED;
    if (!m_driver.Call("popupOpen", JsonObject({{"html", m_template}, {"rightToLeft", m_rightToLeft}})))
        return E_FAIL;

    m_anchor = *anchor;
    m_window = MakePlainWindow(kPopupWindowClass, WS_POPUP, m_anchor, parent);
    RefPtr(m_sink)->SetDocument(MakeObject<PopupDocument>(m_driver).Get());
    return Refresh();
}

HRESULT PopupControl::LoadTemplate(HMODULE module, const wchar_t* name, const PopupResources*, uint32_t)
{
    m_template = FindResourceBytes(module, name, RT_HTML).value_or("");
    return m_template.empty() ? E_FAIL : S_OK;
}

HRESULT PopupControl::SetOptions(uint32_t, uint32_t, PopupSide wish, uint8_t rightToLeft)
{
    m_side = wish;
    m_rightToLeft = rightToLeft != 0;
    return S_OK;
}

HRESULT PopupControl::SetSink(IPopupWindowSink* sink)
{
    m_sink = sink;
    return S_OK;
}

HRESULT PopupControl::SetOption(uint32_t option)
{
    m_option = option;
    return S_OK;
}

HRESULT PopupControl::GetOption(uint32_t* option)
{
    return CopyOut(m_option, option);
}

HRESULT PopupControl::GetSide(PopupSide* side)
{
    return CopyOut(m_side, side);
}

HRESULT PopupControl::GetWindow(HWND* window)
{
    return CopyOut(m_window.Get(), window);
}

HRESULT PopupControl::GetWorkArea(POINT, RECT* area)
{
    return CopyOut(m_workArea, area);
}

HRESULT PopupControl::SetValue(uint64_t value)
{
    SetWindowLongPtrW(m_window.Get(), GWLP_USERDATA, static_cast<LONG_PTR>(value));
    return S_OK;
}

HRESULT PopupControl::Refresh()
{
    const auto size = m_window ? m_driver.Call("popupMeasure", {}) : std::nullopt;
    if (!size)
        return E_FAIL;

    // Beside its anchor a popup is proposed with room for the arrow; otherwise it hangs from the anchor's corner.
    int32_t width = (*size)["width"].asInt();
    int32_t height = (*size)["height"].asInt();
    int32_t x = m_anchor.left;
    int32_t y = m_anchor.bottom;
    if (m_side == PopupSide::Beside) {
        width += kArrowSize;
        x = m_anchor.right;
        y = (m_anchor.top + m_anchor.bottom - height) / 2;
    }
    RefPtr(m_sink)->Place(&x, &y, &width, &height);

    MoveWindow(m_window.Get(), x, y, width, height, FALSE);
    const Json::Value place = JsonObject({{"x", x}, {"y", y}, {"width", width}, {"height", height}});
    return m_driver.Call("popupPlace", place) ? S_OK : E_FAIL;
}

HRESULT PopupControl::Close(uint8_t, uint8_t)
{
    const RefPtr<PopupControl> self = this; // the sink may let go of the control
    const RefPtr<IPopupWindowSink> sink = std::move(m_sink);
    if (!m_window)
        return S_FALSE;

    m_window.Reset();
    m_driver.Call("popupClose", {});
    if (sink)
        sink->OnClosed();
    return S_OK;
}

} // namespace hexpane::standin
