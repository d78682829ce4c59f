#pragma once

#include <windows.h>
#include <oleauto.h>

#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace hexpane {

// Owns a BSTR. A null BSTR reads as the empty text, but can be told from one.
class Bstr {
public:
    Bstr() = default;

    // Throws std::bad_alloc.
    explicit Bstr(std::wstring_view text) : m_text(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
        if (!m_text)
            throw std::bad_alloc();
    }

    Bstr(Bstr&& other) noexcept : m_text(other.Detach()) {}
    ~Bstr() { SysFreeString(m_text); }

    Bstr& operator=(Bstr&& other) noexcept
    {
        std::swap(m_text, other.m_text);
        return *this;
    }

    [[nodiscard]] BSTR Detach() { return std::exchange(m_text, nullptr); }

    // Frees what is held, and gives the place for an out-parameter.
    BSTR* Put()
    {
        SysFreeString(Detach());
        return &m_text;
    }

    BSTR Get() const { return m_text; }
    const wchar_t* CStr() const { return m_text ? m_text : L""; }
    std::wstring_view View() const { return {CStr(), SysStringLen(m_text)}; }
    std::wstring String() const { return std::wstring(View()); }
    bool IsNull() const { return !m_text; }
    bool IsEmpty() const { return SysStringLen(m_text) == 0; }

private:
    BSTR m_text = nullptr;
};

// Gives a text to the caller of an interface method: S_OK, E_INVALIDARG or E_OUTOFMEMORY.
inline HRESULT CopyToBstr(std::wstring_view text, BSTR* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace hexpane
