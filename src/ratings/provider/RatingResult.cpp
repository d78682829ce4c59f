#include "ratings/provider/RatingResult.h"

#include "base/diagnostics/Guard.h"
#include "base/platform/Bstr.h"
#include "frame/OutParameter.h"
#include "ratings/provider/NamedValueMap.h"

#include <algorithm>

namespace hexpane {
namespace {

// The order of VarBstrCmp, without the BSTRs.
bool SortsBefore(const std::wstring& left, const std::wstring& right)
{
    if (left.empty() || right.empty())
        return left.size() < right.size();
    return CompareStringW(LOCALE_USER_DEFAULT, 0, left.data(), static_cast<int>(left.size()), right.data(),
                          static_cast<int>(right.size())) == CSTR_LESS_THAN;
}

} // namespace

// Sorted once, so that a list which the service sends in falling order does not cost the square of its length. Of equal
// texts the first stays.
SortedTexts::SortedTexts(std::vector<std::wstring> texts)
{
    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::ranges::sort(order, [&](size_t left, size_t right) {
        return SortsBefore(texts[left], texts[right]) || (!SortsBefore(texts[right], texts[left]) && left < right);
    });

    m_texts.reserve(texts.size());
    for (const size_t index : order) {
        if (m_texts.empty() || SortsBefore(m_texts.back(), texts[index]))
            m_texts.push_back(std::move(texts[index]));
    }
}

const std::wstring* RatingFields::FindString(std::wstring_view name) const
{
    const auto found = namedStrings.find(name);
    return found == namedStrings.end() ? nullptr : &found->second;
}

HRESULT CRatingResult::Create(CRatingResult** record)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        const auto made = MakeObject<CRatingResult>();
        const HRESULT result = CNamedValueMap::Create(made->m_namedValues.Put());
        return FAILED(result) ? result : CopyOut(made, record);
    });
}

HRESULT CRatingResult::GetFormText(size_t index, BSTR* text) const
{
    const HRESULT result = CopyToBstr(m_fields.formTexts[index], text);
    return result == E_OUTOFMEMORY ? E_UNEXPECTED : result;
}

} // namespace hexpane
