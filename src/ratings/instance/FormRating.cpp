#include "ratings/instance/FormRating.h"

#include "base/diagnostics/Trace.h"
#include "base/platform/Bstr.h"
#include "base/platform/RefPtr.h"
#include "base/text/StringUtilities.h"

namespace hexpane {
namespace {

constexpr long kBandWidth = 25;
constexpr long kBands = 4;

// The bit of the score's band; none for what is no score from 0 to 99.
uint32_t BandBit(const std::wstring& text)
{
    wchar_t* end = nullptr;
    const long score = wcstol(text.c_str(), &end, 10);
    if (end == text.c_str() || score < 0 || score >= kBands * kBandWidth)
        return 0;
    return 1U << (score / kBandWidth);
}

} // namespace

void AddField(FieldSet& fields, uint32_t field)
{
    const bool inserted = fields.insert(field).second;
    Trace(Severity::Information, L"{} field {}", inserted ? L"Inserted" : L"Did not insert duplicate", field);
}

std::optional<FormRating> FormRating::Read(IRatingCollection* ratings)
{
    const auto collection = Query<IRatingCollection>(ratings);
    RefPtr<IRatingResult> record;
    if (!collection || FAILED(collection->GetRecord(0, record.Put())) || !record) {
        Trace(Severity::Error, L"The page's rating has no record");
        return std::nullopt;
    }

    FormRating rating;
    Bstr text;
    const auto keep = [&](HRESULT result, std::wstring& field) {
        if (FAILED(result))
            Trace(Severity::Error, L"Cannot read a text of the page's rating: {}", Hex(result));
        field = text.View();
        return SUCCEEDED(result);
    };
    const bool complete =
        keep(record->GetText1(text.Put()), rating.letter) && keep(record->GetText2(text.Put()), rating.fieldList) &&
        keep(record->GetText3(text.Put()), rating.pageRule) && keep(record->GetText4(text.Put()), rating.detailText) &&
        keep(record->GetText5(text.Put()), rating.firstScore) &&
        keep(record->GetText6(text.Put()), rating.secondScore) &&
        keep(collection->GetSite(0, text.Put()), rating.ratedSite);
    return complete ? std::optional(std::move(rating)) : std::nullopt;
}

bool FormRating::AsksForProtection() const
{
    if (letter == L"y" || HasLetterS())
        return true;
    const bool known = letter == L"n" || letter == L"unknown";
    Trace(known ? Severity::Information : Severity::Warning, L"No protection for the letter \"{}\"", letter);
    return false;
}

void FormRating::AddNamedFields(FieldSet& fields) const
{
    if (NamesAllFields()) {
        Trace(Severity::Information, L"The rating names all fields");
        return;
    }

    std::vector<std::wstring> pieces;
    StringUtilities::Split(fieldList, pieces, L',');
    for (const std::wstring& piece : pieces) {
        if (const int32_t field = StringUtilities::ToInt(piece); field != 0)
            AddField(fields, field);
        else
            Trace(Severity::Warning, L"\"{}\" names no field", piece);
    }
}

bool FormRating::RewardsHttps() const
{
    if (pageRule == L"h")
        return true;
    const bool known = pageRule == L"dc" || pageRule.empty();
    Trace(known ? Severity::Information : Severity::Warning, L"The page rule \"{}\" ignores https", pageRule);
    return false;
}

uint32_t FormRating::ScoreBits() const
{
    return BandBit(firstScore) | BandBit(secondScore) << kBands;
}

} // namespace hexpane
