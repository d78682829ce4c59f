#include "ratings/provider/Lookup.h"

#include "base/diagnostics/ErrorEvent.h"
#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Bstr.h"
#include "base/text/Url.h"
#include "base/url/UrlPasswords.h"
#include "frame/OutParameter.h"
#include "frame/VariantArrays.h"
#include "ratings/provider/LookupUrl.h"
#include "ratings/provider/VariantArray.h"

#include <bit>

namespace hexpane {
namespace {

// A cut before the path would leave another host than the one that the browser goes to:
// "http://good.test:000...@evil.test/" would borrow the rating of good.test. Such a URL loses its padding first.
std::wstring CutToRatedLength(std::wstring_view url)
{
    constexpr size_t kLimit = CLookup::kMaxRatedUrlLength;
    auto parts = url.size() > kLimit ? SplitUrl(url) : std::nullopt;
    if (!parts || url.size() - parts->path.size() - parts->extraInfo.size() <= kLimit)
        return std::wstring(url.substr(0, kLimit));

    parts->user = parts->password = {};
    return JoinUrl(*parts).substr(0, kLimit);
}

HRESULT CopyList(const SortedTexts& texts, IStringList** list)
{
    return SUCCEEDED(CVariantArray::Create(texts.Texts(), list)) ? S_OK : E_UNEXPECTED;
}

HRESULT AppendText(IVariantArray& request, const std::wstring& text)
{
    const auto item = MakeTextItem(text.c_str());
    if (!item)
        return E_OUTOFMEMORY;
    if (request.Append(item.Get()))
        return S_OK;
    Trace(Severity::Error, L"Cannot add {} to the rating request", text);
    return E_FAIL;
}

} // namespace

HRESULT CLookup::Create(CLookup** lookup)
{
    return Guarded(E_OUTOFMEMORY, [&] { return CopyOut(MakeObject<CLookup>(), lookup); });
}

HRESULT CLookup::Clear()
{
    m_records.clear();
    m_pendingRecords.clear();
    m_requestString.clear();
    return S_OK;
}

HRESULT CLookup::SetRequestString(const wchar_t* text)
{
    if (!text)
        return E_INVALIDARG;
    return Guarded([&] { m_requestString = text; }) ? S_OK : E_UNEXPECTED;
}

HRESULT CLookup::GetRequestString(BSTR* text)
{
    return CopyToBstr(m_requestString, text);
}

HRESULT CLookup::AddURL(const wchar_t* url)
{
    if (m_records.size() >= kMaxUrlsPerRequest) {
        Trace(Severity::Warning, L"A look-up takes no more than {} URLs", kMaxUrlsPerRequest);
        return kLookupFull;
    }
    if (!url)
        return E_INVALIDARG;

    return Guarded(OnException{E_OUTOFMEMORY, E_UNEXPECTED}, [&] {
        // The service rates the host; the password of the URL or of a proxy's target in it is none of its business.
        std::wstring cutUrl = CutToRatedLength(UrlWithoutPassword(url));
        RefPtr<CRatingResult> record;
        if (const auto cache = SharedRatingCache(); cache && cache->Lookup(cutUrl.c_str(), record.Put()) == S_OK) {
            Trace(Severity::Information, L"The rating of {} is cached", cutUrl);
            m_records.push_back(std::move(record));
            return S_OK;
        }

        if (FAILED(CRatingResult::Create(record.Put())))
            return E_OUTOFMEMORY;
        record->Fields().requestedUrl = std::move(cutUrl);
        // The record goes into both lists or into neither.
        m_records.reserve(std::bit_ceil(m_records.size() + 1));
        m_pendingRecords.push_back(record);
        m_records.push_back(std::move(record));
        return S_OK;
    });
}

HRESULT CLookup::BuildRequest(IVariantArray** request)
{
    if (!NeedsService()) {
        Trace(Severity::Error, L"The look-up has no URL to ask about");
        ReportErrorEvent(E_UNEXPECTED);
        return E_UNEXPECTED;
    }

    const auto texts = MakeVariantArray();
    if (!texts)
        return E_OUTOFMEMORY;
    if (!m_requestString.empty()) {
        // A search page's own URL, as the page has it: the look-up keeps it whole, the service gets no password.
        const HRESULT result = Guarded(OnException{E_OUTOFMEMORY, E_UNEXPECTED},
                                       [&] { return AppendText(*texts, UrlWithoutPassword(m_requestString)); });
        if (FAILED(result))
            return result;
    }
    for (const auto& record : m_pendingRecords) {
        if (const HRESULT result = AppendText(*texts, record->Fields().requestedUrl); FAILED(result))
            return result;
    }
    return CopyOut(texts, request);
}

HRESULT CLookup::Reserved17()
{
    ReportErrorEvent(E_UNEXPECTED);
    return E_UNEXPECTED;
}

HRESULT CLookup::Reserved18()
{
    return Reserved17();
}

const RatingFields* CLookup::FieldsAt(uint32_t index) const
{
    return index < m_records.size() ? &m_records[index]->Fields() : nullptr;
}

HRESULT CLookup::GetCount(uint32_t* count)
{
    return CopyOut(static_cast<uint32_t>(m_records.size()), count);
}

HRESULT CLookup::GetURL(uint32_t index, BSTR* url)
{
    const RatingFields* fields = FieldsAt(index);
    return fields ? CopyToBstr(fields->requestedUrl, url) : E_INVALIDARG;
}

HRESULT CLookup::GetRatedSite(uint32_t index, BSTR* site)
{
    const RatingFields* fields = FieldsAt(index);
    return fields ? CopyToBstr(fields->ratedSite, site) : E_INVALIDARG;
}

HRESULT CLookup::GetString(uint32_t index, const wchar_t* name, BSTR* text)
{
    const RatingFields* fields = FieldsAt(index);
    if (!fields || !name)
        return E_INVALIDARG;
    if (const std::wstring* found = fields->FindString(name))
        return CopyToBstr(*found, text);
    Trace(Severity::Warning, L"No string {} in record {}", name, index);
    return kNoSuchString;
}

HRESULT CLookup::GetShoppingFlags(uint32_t index, uint32_t* flags)
{
    const RatingFields* fields = FieldsAt(index);
    return fields ? CopyOut(fields->shoppingFlags, flags) : E_INVALIDARG;
}

HRESULT CLookup::GetMerchants(uint32_t index, IStringList** merchants)
{
    const RatingFields* fields = FieldsAt(index);
    return fields ? CopyList(fields->merchants, merchants) : E_INVALIDARG;
}

HRESULT CLookup::GetShoppingList(uint32_t index, ShoppingList which, IStringList** list)
{
    const RatingFields* fields = FieldsAt(index);
    if (!fields)
        return E_INVALIDARG;

    switch (which) {
    case ShoppingList::OfficialBrands:
        return CopyList(fields->brands, list);
    case ShoppingList::AuthorisedResellers:
        return CopyList(fields->resellers, list);
    }
    Trace(Severity::Error, L"There is no shopping list {}", which);
    return E_INVALIDARG;
}

HRESULT CLookup::GetNamedValues(uint32_t index, INamedValueMap** values)
{
    return index < m_records.size() ? CopyOut(m_records[index]->NamedValues(), values) : E_INVALIDARG;
}

HRESULT CLookup::GetCategoryRating(uint32_t index, const wchar_t* category, uint32_t* count)
{
    const RatingFields* fields = FieldsAt(index);
    if (!fields || !category)
        return E_INVALIDARG;

    const std::pair<std::wstring_view, uint32_t> counts[] = {
        {L"annoy", fields->threats.annoy},       {L"identity", fields->threats.identity},
        {L"shopping", fields->shoppingCount},    {L"computer", fields->threats.computer},
        {L"phishing", fields->threats.phishing},
    };
    for (const auto& [name, value] : counts) {
        if (name == category)
            return CopyOut(value, count);
    }
    return S_OK;
}

HRESULT CLookup::GetRecord(uint32_t index, IRatingResult** record)
{
    return index < m_records.size() ? CopyOut(m_records[index], record) : E_INVALIDARG;
}

} // namespace hexpane
