#pragma once

#include "base/platform/CodePage.h"
#include "frame/ObjectBase.h"
#include "frame/OutParameter.h"

#include <hexpane/Popup.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace hexpane::test {

// A bare top-level window.
class TestWindow {
public:
    explicit TestWindow(RECT place = {0, 0, 100, 100})
        : m_window(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, place.left, place.top, place.right - place.left,
                                   place.bottom - place.top, nullptr, nullptr, nullptr, nullptr))
    {}
    ~TestWindow() { DestroyWindow(m_window); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Get() const { return m_window; }

private:
    const HWND m_window;
};

// What has been written to an element: its attributes by name, and its content as "html" or "text".
using Written = std::map<std::string, std::string>;

class FakePopupElement final : public CObject<IPopupElement> {
public:
    Written committed;

    explicit FakePopupElement(const wchar_t* action = nullptr) : m_action(action) {}

    HRESULT SetInnerHtml(const char* html, uint64_t length) override { return Write("html", {html, length}); }
    HRESULT SetInnerText(const char* text, uint64_t length) override { return Write("text", {text, length}); }
    HRESULT GetEventFlags(uint32_t*) override { return E_NOTIMPL; }
    HRESULT SetElementFlags(uint32_t, uint32_t, uint32_t) override { return S_OK; }
    HRESULT RemoveAttribute(const char* name) override { return m_pending.erase(name) ? S_OK : S_FALSE; }
    HRESULT Commit(uint32_t) override { return CopyOut(m_pending, &committed); }

    HRESULT SetAttribute(const char* name, const wchar_t* value) override
    {
        return Write(name, ToNarrow(value, CodePage::Utf8));
    }

    HRESULT GetAttribute(const char* name, IPopupAttribute** attribute) override
    {
        struct Attribute final : CObject<IPopupAttribute> {
            explicit Attribute(const wchar_t* text) : value(text) {}
            const wchar_t* GetValue() override { return value; }
            const wchar_t* value;
        };
        return name == std::string_view("action") ? CopyOut(MakeObject<Attribute>(m_action), attribute) : E_FAIL;
    }

private:
    HRESULT Write(const char* name, const std::string& value) { return CopyOut(value, &m_pending[name]); }

    const wchar_t* const m_action;
    Written m_pending;
};

// A popup control whose document has exactly the elements of the template that it is told to load.
class FakePopup final : public CObject<IPopupControl, IPopupDocument> {
public:
    using Flags = std::pair<int, int>;

    RECT anchor{};
    PopupSide side{};
    std::optional<Flags> closedWith;
    std::function<void()> duringClose;

    // What has been committed to an element; "-" for nothing.
    std::string Read(const std::string& id, const std::string& name = "html")
    {
        const auto& element = m_elements[id];
        return element && element->committed.contains(name) ? element->committed[name] : "-";
    }

    // Tells whether the click was handled. The control's own reference to the sink is the only one that it uses.
    bool Click(const wchar_t* id, const wchar_t* action = nullptr)
    {
        uint8_t handled = 0;
        m_sink->OnElementEvent(MakeObject<FakePopupElement>(action).Get(), id, PopupEvent::Click, &handled);
        return handled;
    }

    HRESULT LoadTemplate(HMODULE module, const wchar_t* name, const PopupResources*, uint32_t) override
    {
        m_template = FindResourceBytes(module, name, RT_HTML).value_or("");
        return S_OK;
    }

    HRESULT Show(HWND, const RECT* shownAt, IBrowserService*, uint32_t) override
    {
        anchor = *shownAt;
        m_window = std::make_unique<TestWindow>();
        return S_OK;
    }

    HRESULT Refresh() override { return m_sink->SetDocument(this); }

    HRESULT Close(uint8_t first, uint8_t second) override
    {
        closedWith = {first, second};
        m_window.reset();
        if (duringClose)
            duringClose();
        return std::exchange(m_sink, nullptr)->OnClosed();
    }

    HRESULT GetElementById(const char* id, IPopupElement** element) override
    {
        if (m_template.find(std::string(" id=\"") + id + '"') == std::string_view::npos)
            return E_FAIL;
        if (!m_elements[id])
            m_elements[id] = MakeObject<FakePopupElement>();
        return CopyOut(m_elements[id], element);
    }

    HRESULT SetOptions(uint32_t, uint32_t, PopupSide wish, uint8_t) override { return CopyOut(wish, &side); }
    HRESULT SetSink(IPopupWindowSink* sink) override { return CopyOut(sink, &m_sink); }
    HRESULT SetOption(uint32_t option) override { return CopyOut(option, &m_option); }
    HRESULT GetOption(uint32_t* option) override { return CopyOut(m_option, option); }
    HRESULT GetSide(PopupSide* taken) override { return CopyOut(side, taken); }
    HRESULT GetWindow(HWND* window) override { return CopyOut(m_window ? m_window->Get() : nullptr, window); }
    HRESULT GetWorkArea(POINT, RECT* area) override { return CopyOut({0, 0, 1000, 800}, area); }
    HRESULT SetValue(uint64_t) override { return E_NOTIMPL; }
    HRESULT SetAutoClose(uint32_t) override { return S_OK; }

private:
    std::string_view m_template;
    std::map<std::string, RefPtr<FakePopupElement>> m_elements;
    RefPtr<IPopupWindowSink> m_sink;
    std::unique_ptr<TestWindow> m_window;
    uint32_t m_option = 0;
};

inline std::tuple<LONG, LONG, LONG, LONG> Sides(const RECT& rectangle)
{
    return {rectangle.left, rectangle.top, rectangle.right, rectangle.bottom};
}

} // namespace hexpane::test
