/*
 * Keeps named numbers in a sorted map and hands out their names one at a time in map order,
 * through a cursor that Next moves on.
 */
#include "ratings/provider/NamedValueMap.h"

#include "base/diagnostics/Guard.h"
#include "base/platform/Bstr.h"
#include "frame/OutParameter.h"

namespace hexpane {

HRESULT CNamedValueMap::Create(INamedValueMap** map)
{
    return Guarded(E_OUTOFMEMORY, [&] { return CopyOut(MakeObject<CNamedValueMap>(), map); });
}

HRESULT CNamedValueMap::Clear()
{
    // Clearing invalidates the cursor, so Reset must follow.
    m_values.clear();
    return Reset();
}

HRESULT CNamedValueMap::Lookup(const wchar_t* name, uint32_t* value)
{
    const auto found = m_values.find(std::wstring_view(name ? name : L""));
    // An unknown name reads as 0, just like a stored 0.
    return CopyOut(found == m_values.end() ? 0 : found->second, value);
}

HRESULT CNamedValueMap::GetCount(uint32_t* count)
{
    return CopyOut(static_cast<uint32_t>(m_values.size()), count);
}

HRESULT CNamedValueMap::Reset()
{
    m_cursor = m_values.begin();
    return S_OK;
}

HRESULT CNamedValueMap::Next(BSTR* name)
{
    if (m_cursor == m_values.end())
        return S_FALSE;
    // The cursor moves only after a successful copy, so a failed call can be repeated for the same
    // name.
    if (const HRESULT result = CopyToBstr(m_cursor->first, name); FAILED(result))
        return result == E_OUTOFMEMORY ? E_UNEXPECTED : result;
    ++m_cursor;
    return S_OK;
}

} // namespace hexpane
