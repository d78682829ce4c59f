#pragma once

#include "base/platform/RefPtr.h"

#include <windows.h>

#include <type_traits>

// The whole body of a getter: S_OK, or E_INVALIDARG for a null out-pointer. For texts see CopyToBstr.
namespace hexpane {

template <class T>
HRESULT CopyOut(const std::type_identity_t<T>& value, T* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = value;
    return S_OK;
}

// The caller gets a reference of its own.
template <class T, class Interface>
HRESULT CopyOut(const RefPtr<T>& object, Interface** out)
{
    if (!out)
        return E_INVALIDARG;
    object.CopyTo(out);
    return S_OK;
}

} // namespace hexpane
