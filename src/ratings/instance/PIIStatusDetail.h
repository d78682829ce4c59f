#pragma once

#include "ratings/provider/RatingDetail.h"

#include <hexpane/Ratings.h>

#include <string>

namespace hexpane {

// What the host is told when a page's forms are to be protected. IPIIStatusDetail explains the members.
struct FormProtection {
    uint32_t scoreBits = 0;
    std::wstring fieldList;
    std::wstring detailText;
    std::wstring documentUrl;
    std::wstring ratedSite;
    std::wstring documentText;
    bool secure = false;
    bool letterS = false;
};

class CPIIStatusDetail final : public CRatingDetail<IPIIStatusDetail> {
public:
    explicit CPIIStatusDetail(FormProtection protection);

    HRESULT GetFieldList(BSTR* fields) override;
    HRESULT GetDetailText(BSTR* text) override;
    HRESULT GetDocumentUrl(BSTR* url) override;
    HRESULT GetRatedSite(BSTR* site) override;
    HRESULT GetDocumentText(BSTR* text) override;
    HRESULT GetSecureFlag(uint8_t* flag) override;
    HRESULT GetLetterSFlag(uint8_t* flag) override;

private:
    const FormProtection m_protection;
};

} // namespace hexpane
