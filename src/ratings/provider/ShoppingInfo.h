/*
 * Carries the shopping part of a rating as a status detail. The values are gathered in a plain
 * struct first, then moved into an object that keeps them constant, so its getters can read them
 * without a lock.
 */
#pragma once

#include "ratings/provider/RatingDetail.h"

#include <hexpane/Ratings.h>

#include <string>

namespace hexpane {

// The defaults stand for a rating without shopping data: zeros and null lists, where a null list
// is not the same as an empty one.
struct ShoppingValues {
    uint32_t count = 0;
    uint32_t flags = 0;
    RefPtr<IStringList> brands{};
    RefPtr<IStringList> resellers{};
    RefPtr<IStringList> merchants{};
};

class CShoppingInfo final : public CRatingDetail<IShoppingInfo> {
public:
    static HRESULT Create(std::wstring_view site, ShoppingValues values, IShoppingInfo** shopping);

    CShoppingInfo(std::wstring_view site, ShoppingValues values) : m_site(site), m_values(std::move(values)) {}

    HRESULT GetSite(BSTR* site) override;
    HRESULT GetShoppingCount(uint32_t* count) override { return CopyOut(m_values.count, count); }
    HRESULT GetShoppingFlags(uint32_t* flags) override { return CopyOut(m_values.flags, flags); }
    HRESULT GetBrands(IStringList** brands) override { return CopyOut(m_values.brands, brands); }
    HRESULT GetAuthResellers(IStringList** resellers) override { return CopyOut(m_values.resellers, resellers); }
    HRESULT GetMerchants(IStringList** merchants) override { return CopyOut(m_values.merchants, merchants); }

private:
    const std::wstring m_site;
    const ShoppingValues m_values;
};

} // namespace hexpane
