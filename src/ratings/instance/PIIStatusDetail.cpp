/*
 * Serves one page's form-protection data to the host. The constructor takes over a filled record,
 * and the getters copy single values out of it, so the answers cannot change while the object
 * lives.
 */
#include "ratings/instance/PIIStatusDetail.h"

#include "base/platform/Bstr.h"

namespace hexpane {

// Bases are built before members, so scoreBits is read from the parameter before the record is
// moved into m_protection.
CPIIStatusDetail::CPIIStatusDetail(FormProtection protection)
    : CRatingDetail(protection.scoreBits), m_protection(std::move(protection))
{}

HRESULT CPIIStatusDetail::GetFieldList(BSTR* fields)
{
    return CopyToBstr(m_protection.fieldList, fields);
}

HRESULT CPIIStatusDetail::GetDetailText(BSTR* text)
{
    return CopyToBstr(m_protection.detailText, text);
}

HRESULT CPIIStatusDetail::GetDocumentUrl(BSTR* url)
{
    return CopyToBstr(m_protection.documentUrl, url);
}

HRESULT CPIIStatusDetail::GetRatedSite(BSTR* site)
{
    return CopyToBstr(m_protection.ratedSite, site);
}

HRESULT CPIIStatusDetail::GetDocumentText(BSTR* text)
{
    return CopyToBstr(m_protection.documentText, text);
}

HRESULT CPIIStatusDetail::GetSecureFlag(uint8_t* flag)
{
    return CopyOut(m_protection.secure, flag);
}

HRESULT CPIIStatusDetail::GetLetterSFlag(uint8_t* flag)
{
    return CopyOut(m_protection.letterS, flag);
}

} // namespace hexpane
