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

void SortedTexts::Add(std::wstring text)
{
    const auto place = std::ranges::lower_bound(m_texts, text, SortsBefore);
    if (place == m_texts.end() || SortsBefore(text, *place))
        m_texts.insert(place, std::move(text));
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
