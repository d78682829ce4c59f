#pragma once

#include "frame/ObjectBase.h"

#include <hexpane/RatingService.h>
#include <hexpane/Ratings.h>

#include <array>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace hexpane {

// Texts in the order of the user's locale, each once: the first of those that compare equal.
class SortedTexts {
public:
    SortedTexts() = default;
    explicit SortedTexts(std::vector<std::wstring> texts);

    std::span<const std::wstring> Texts() const { return m_texts; }

private:
    std::vector<std::wstring> m_texts;
};

struct ThreatCounts {
    uint32_t computer = 0;
    uint32_t identity = 0;
    uint32_t annoy = 0;
    uint32_t phishing = 0;
};

// What the rating service said about one URL. RatingService.h explains the fields.
struct RatingFields {
    // Null when there is none of that name.
    const std::wstring* FindString(std::wstring_view name) const;

    std::wstring requestedUrl;
    std::wstring ratedSite;
    std::wstring secondSite;
    uint32_t shoppingFlags = 0;
    uint32_t shoppingCount = 0;
    ThreatCounts threats;
    std::array<std::wstring, rating_service::kFormTextCount> formTexts;
    std::map<std::wstring, std::wstring, std::less<>> namedStrings;
    SortedTexts merchants;
    SortedTexts brands;
    SortedTexts resellers;
    int64_t expiry = 0;
    int64_t secondExpiry = 0;
};

// The record of one URL. Its look-up fills it; from then on it is shared between threads and only read.
class CRatingResult final : public CObject<IRatingResult> {
public:
    static HRESULT Create(CRatingResult** record);

    HRESULT GetText1(BSTR* text) override { return GetFormText(0, text); }
    HRESULT GetText2(BSTR* text) override { return GetFormText(1, text); }
    HRESULT GetText3(BSTR* text) override { return GetFormText(2, text); }
    HRESULT GetText4(BSTR* text) override { return GetFormText(3, text); }
    HRESULT GetText5(BSTR* text) override { return GetFormText(4, text); }
    HRESULT GetText6(BSTR* text) override { return GetFormText(5, text); }

    RatingFields& Fields() { return m_fields; }
    const RefPtr<INamedValueMap>& NamedValues() const { return m_namedValues; }

private:
    HRESULT GetFormText(size_t index, BSTR* text) const;

    RatingFields m_fields;
    RefPtr<INamedValueMap> m_namedValues;
};

} // namespace hexpane
