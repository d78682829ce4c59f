/*
 * Carries the threat counts of a rated site as a status detail, fixed at construction.
 */
#pragma once

#include "ratings/provider/RatingDetail.h"
#include "ratings/provider/RatingResult.h"

namespace hexpane {

class CThreatInfo final : public CRatingDetail<IThreatInfo> {
public:
    static HRESULT Create(std::wstring_view site, const ThreatCounts& counts, IThreatInfo** threats);

    CThreatInfo(std::wstring_view site, const ThreatCounts& counts) : m_site(site), m_counts(counts) {}

    HRESULT GetSite(BSTR* site) override;
    HRESULT GetComputerCount(uint32_t* count) override { return CopyOut(m_counts.computer, count); }
    HRESULT GetIdentityCount(uint32_t* count) override { return CopyOut(m_counts.identity, count); }
    HRESULT GetAnnoyCount(uint32_t* count) override { return CopyOut(m_counts.annoy, count); }
    HRESULT GetPhishingCount(uint32_t* count) override { return CopyOut(m_counts.phishing, count); }

private:
    // The site and the counts are copies, so the detail does not depend on the life of the rating
    // fields from which it was made.
    const std::wstring m_site;
    const ThreatCounts m_counts;
};

} // namespace hexpane
