/*
 * Compares the field of an expression with its operand and writes the outcome to the finding. Each
 * comparing method first checks that the field's kind suits it and otherwise leaves the finding as
 * it was. Integers then go through CompareInteger, and most text tests through CompareTexts, which
 * takes the test itself as a Fits function and so serves equality, endings and occurrence with one
 * loop.
 */
#include "base/text/StringUtilities.h"
#include "phishing/scoring/methods/Compare.h"
#include "phishing/scoring/methods/ComplexMethods.h"

#include <algorithm>

namespace hexpane::ComplexMethods {
namespace {

using Kind = AnalysisFieldValue::Kind;
using StringUtilities::IntToString;

// Whether a text of the operand fits a text of the field.
using Fits = bool (*)(std::wstring_view candidate, std::wstring_view text);

// The caller decides whether it matched, so one helper serves greater, less and equal. The field's
// value is recorded either way, the operand's only for a match.
void CompareInteger(int32_t value, bool matched, const Input& input, Finding& finding)
{
    finding.SetFound(IntToString(value));
    if (matched)
        finding.Match(IntToString(input.operand.integer));
}

// Tries the candidates, in their order, on one text of the field after the other. The found text is the last one tried.
void CompareTexts(const Input& input, std::span<const std::wstring> candidates, Fits fits, Finding& finding)
{
    const bool isList = input.field.kind == Kind::TextList;
    const size_t count = isList ? input.field.texts.Size() : 1;
    std::wstring_view text;
    // The first text that fits ends the loop. If the list is empty, or a stop is requested before
    // the first text, the found text is empty.
    for (size_t i = 0; i < count && !finding.IsMatched() && !input.stop.IsRequested(); ++i) {
        text = isList ? input.field.texts[i] : input.field.text;
        const auto hit = std::ranges::find_if(candidates, [&](const auto& candidate) { return fits(candidate, text); });
        if (hit != candidates.end())
            finding.Match(*hit);
    }
    finding.SetFound(text);
}

void SearchTexts(const Input& input, Fits occursIn, Finding& finding)
{
    // A field that is a list is always searched for the operand's first list, whatever the
    // operand's kind. For a single text the operand's kind chooses between that list and its one
    // text, which is passed as a span of one.
    const ExpressionValue& operand = input.operand;
    const bool isText = input.field.kind == Kind::Text;
    if (input.field.kind == Kind::TextList || (isText && operand.kind == OperandKind::TextList))
        CompareTexts(input, operand.lists[0], occursIn, finding);
    else if (isText && operand.kind == OperandKind::Text)
        CompareTexts(input, {&operand.text, 1}, occursIn, finding);
}

} // namespace

void GreaterThan(const Input& input, Finding& finding)
{
    const AnalysisFieldValue& field = input.field;
    const int32_t bound = input.operand.integer;
    if (field.kind == Kind::IntegerList) {
        // Ends at the first value above the bound: for 3, 9, 12 and a bound of 5 the found value
        // is 9 and the match "5". Without a match the last value remains as the found one.
        for (size_t i = 0; i < field.integers.size() && !finding.IsMatched(); ++i)
            CompareInteger(field.integers[i], field.integers[i] > bound, input, finding);
        return;
    }

    // The two kinds belong to different enums and are compared by number, so renumbering either
    // changes which pairs are accepted. A plain integer operand fits both integer kinds of field.
    const bool sameKind = static_cast<uint8_t>(field.kind) == static_cast<uint8_t>(input.operand.kind);
    const bool isInteger = field.kind == Kind::Integer || field.kind == Kind::IntegerWithDetail;
    if (!isInteger || (!sameKind && input.operand.kind != OperandKind::Integer))
        return;

    CompareInteger(field.integer, field.integer > bound, input, finding);
    if (finding.IsMatched() && field.kind == Kind::IntegerWithDetail)
        finding.SetDetail(field.detail);
}

void LessThan(const Input& input, Finding& finding)
{
    // Unlike GreaterThan, this takes neither lists nor integers with a detail. Equal values do not
    // match.
    if (input.field.kind == Kind::Integer && input.operand.kind == OperandKind::Integer)
        CompareInteger(input.field.integer, input.field.integer < input.operand.integer, input, finding);
}

void IsTrue(const Input& input, Finding& finding)
{
    if (input.field.kind == Kind::Boolean)
        finding.Answer(input.field.boolean);
}

void Equals(const Input& input, Finding& finding)
{
    const AnalysisFieldValue& field = input.field;
    const Fits equal = [](std::wstring_view candidate, std::wstring_view text) { return candidate == text; };
    // Unequal integers leave no found value, since the helper is called only for equal ones.
    if (field.kind == Kind::Integer && field.integer == input.operand.integer)
        CompareInteger(field.integer, true, input, finding);
    else if (field.kind == Kind::Text || field.kind == Kind::TextList)
        CompareTexts(input, input.operand.lists[0], equal, finding);
}

void Contains(const Input& input, Finding& finding)
{
    SearchTexts(input, Compare::Contains, finding);
}

void ContainsWord(const Input& input, Finding& finding)
{
    SearchTexts(input, Compare::ContainsWord, finding);
}

// The operand's list is the number wanted, followed by the texts to look for.
void ContainsAtLeast(const Input& input, Finding& finding)
{
    const AnalysisFieldValue& field = input.field;
    const std::span<const std::wstring> list = input.operand.lists[0];
    // The list needs at least its number, because front() on an empty list is undefined.
    if (list.empty() || (field.kind != Kind::Text && field.kind != Kind::TextList))
        return;

    // The joined text has to live as long as the view below that may refer to it. Joining lets
    // items found in different texts of the field add up to one count.
    const std::wstring joined = field.texts.Joined();
    const std::wstring_view text = field.kind == Kind::Text ? field.text : joined;
    // For the list "2", "bank", "login", "pin" and the text "login to your bank", the count
    // reaches 2 at "login", "pin" is not tried, and the match is "2". A number of 0 or less
    // matches whatever the text holds.
    const int32_t wanted = StringUtilities::ToInt(list.front());
    const int32_t count = Compare::CountContained(text, list.subspan(1), wanted);
    finding.SetFound(text);
    if (count >= wanted)
        finding.Match(IntToString(count));
}

void StartsWith(const Input& input, Finding& finding)
{
    // An empty operand text is a prefix of every text and therefore matches.
    if (input.field.kind == Kind::Text && Compare::StartsWith(input.field.text, input.operand.text))
        finding.Match(input.operand.text);
}

void EndsWith(const Input& input, Finding& finding)
{
    // Swaps the arguments, since Fits passes the candidate first while Compare::EndsWith expects
    // the text first.
    const Fits ends = [](std::wstring_view suffix, std::wstring_view text) { return Compare::EndsWith(text, suffix); };
    if (input.field.kind == Kind::Text)
        CompareTexts(input, input.operand.lists[0], ends, finding);
}

// A function of its own rather than null, so that FindMethod can tell these ids from those that
// have no method.
void AlwaysFalse(const Input&, Finding&) {}

} // namespace hexpane::ComplexMethods
