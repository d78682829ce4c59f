#pragma once

#include "base/platform/RefPtr.h"

#include <hexpane/RuntimeExports.h>

#include <optional>
#include <string>

// The shared runtime's arrays, with owning pointers.
namespace hexpane {

// Null when memory is short.
inline RefPtr<IVariantArray> MakeVariantArray()
{
    return RefPtr<IVariantArray>::Adopt(qzCreateVariantArray());
}

inline RefPtr<ITextItem> MakeTextItem(const wchar_t* text)
{
    return RefPtr<ITextItem>::Adopt(qzCreateTextItem(text));
}

// Null when the element is unset or a number.
inline RefPtr<IObjectBase> ItemAt(IVariantArray& array, uint32_t index)
{
    RefPtr<IObjectBase> item;
    return array.GetItem(index, item.Put()) ? item : nullptr;
}

// Null when the element is no array.
inline RefPtr<IVariantArray> ArrayAt(IVariantArray& array, uint32_t index)
{
    return Query<IVariantArray>(ItemAt(array, index));
}

// Nothing when the element is no text item, or is one without a text.
inline std::optional<std::wstring> TextAt(IVariantArray& array, uint32_t index)
{
    const auto item = Query<ITextItem>(ItemAt(array, index));
    const wchar_t* text = item ? item->GetText() : nullptr;
    return text ? std::optional<std::wstring>(text) : std::nullopt;
}

} // namespace hexpane
