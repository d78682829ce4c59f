#pragma once

#include <hexpane/Ratings.h>

#include <optional>
#include <set>
#include <string>

namespace hexpane {

// The host's numbers for kinds of form fields.
using FieldSet = std::set<uint32_t>;

// What a site's rating says about its forms. IRatingResult explains the texts.
struct FormRating {
    // That of the first record. Nothing, after a trace, when it cannot be read.
    static std::optional<FormRating> Read(IRatingCollection* ratings);

    bool AsksForProtection() const;
    bool NamesAllFields() const { return fieldList == L"*"; }
    void AddNamedFields(FieldSet& fields) const;
    bool RewardsHttps() const;
    bool HasLetterS() const { return letter == L"s"; }
    uint32_t ScoreBits() const;

    std::wstring letter;
    std::wstring fieldList;
    std::wstring pageRule;
    std::wstring detailText;
    std::wstring firstScore;
    std::wstring secondScore;
    std::wstring ratedSite;
};

// Inserts, and traces whether the field was new.
void AddField(FieldSet& fields, uint32_t field);

} // namespace hexpane
