/*
 * Builds the threat detail of a rated site and copies out its site name; an exception during the
 * building becomes E_OUTOFMEMORY.
 */
#include "ratings/provider/ThreatInfo.h"

#include "base/diagnostics/Guard.h"
#include "base/platform/Bstr.h"

namespace hexpane {

HRESULT CThreatInfo::Create(std::wstring_view site, const ThreatCounts& counts, IThreatInfo** threats)
{
    return Guarded(E_OUTOFMEMORY, [&] { return CopyOut(MakeObject<CThreatInfo>(site, counts), threats); });
}

HRESULT CThreatInfo::GetSite(BSTR* site)
{
    return CopyToBstr(m_site, site);
}

} // namespace hexpane
