#pragma once

#include "base/platform/Bstr.h"

#include <cstdint>
#include <span>

namespace hexpane {

// Owns a VARIANT.
class Variant {
public:
    Variant() = default;
    Variant(Variant&& other) noexcept : m_value(other.Detach()) {}
    ~Variant() { VariantClear(&m_value); }

    Variant& operator=(Variant&& other) noexcept
    {
        std::swap(m_value, other.m_value);
        return *this;
    }

    static Variant FromBool(bool value)
    {
        Variant made(VT_BOOL);
        made.m_value.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return made;
    }

    static Variant FromUInt16(uint16_t value)
    {
        Variant made(VT_UI2);
        made.m_value.uiVal = value;
        return made;
    }

    static Variant FromInt32(int32_t value)
    {
        Variant made(VT_I4);
        made.m_value.lVal = value;
        return made;
    }

    // Throws std::bad_alloc.
    static Variant FromText(std::wstring_view text)
    {
        Variant made(VT_BSTR);
        made.m_value.bstrVal = Bstr(text).Detach();
        return made;
    }

    // An array of VARIANTs, which takes the items over. Throws std::bad_alloc.
    static Variant FromArray(std::span<Variant> items)
    {
        SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(items.size()));
        if (!array)
            throw std::bad_alloc();
        for (size_t i = 0; i < items.size(); ++i)
            static_cast<VARIANT*>(array->pvData)[i] = items[i].Detach();

        Variant made(VT_ARRAY | VT_VARIANT);
        made.m_value.parray = array;
        return made;
    }

    [[nodiscard]] VARIANT Detach() { return std::exchange(m_value, VARIANT{}); }

    // Clears what is held, and gives the place for an out-parameter.
    VARIANT* Put()
    {
        VariantClear(&m_value);
        return &m_value;
    }

    const VARIANT& Get() const { return m_value; }
    VARTYPE Type() const { return m_value.vt; }

    // Empty unless it holds a BSTR.
    std::wstring_view Text() const
    {
        if (Type() != VT_BSTR || !m_value.bstrVal)
            return {};
        return {m_value.bstrVal, SysStringLen(m_value.bstrVal)};
    }

private:
    explicit Variant(VARTYPE type) { m_value.vt = type; }

    VARIANT m_value{};
};

// The elements of a one-dimensional array of VARIANTs; none for anything else.
inline std::span<const VARIANT> ElementsOf(const VARIANT* array)
{
    if (!array || array->vt != (VT_ARRAY | VT_VARIANT) || !array->parray)
        return {};
    const SAFEARRAY& elements = *array->parray;
    if (elements.cDims != 1 || elements.cbElements != sizeof(VARIANT) || !elements.pvData)
        return {};
    return {static_cast<const VARIANT*>(elements.pvData), elements.rgsabound[0].cElements};
}

} // namespace hexpane
