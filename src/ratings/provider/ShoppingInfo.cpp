/*
 * Builds the shopping detail of a rated site and copies out its site name; an exception during the
 * building becomes E_OUTOFMEMORY.
 */
#include "ratings/provider/ShoppingInfo.h"

#include "base/diagnostics/Guard.h"
#include "base/platform/Bstr.h"

namespace hexpane {

HRESULT CShoppingInfo::Create(std::wstring_view site, ShoppingValues values, IShoppingInfo** shopping)
{
    return Guarded(E_OUTOFMEMORY,
                   [&] { return CopyOut(MakeObject<CShoppingInfo>(site, std::move(values)), shopping); });
}

HRESULT CShoppingInfo::GetSite(BSTR* site)
{
    return CopyToBstr(m_site, site);
}

} // namespace hexpane
