/*
 * Turns counts from the page data into shares and densities and holds them against thresholds,
 * some fixed here and some taken from the operand. It also compares page signatures and answers
 * from the results of other indicators. Counts that may be 0 are dealt with before they divide, by
 * an early return or by NonZero. The last three methods read the results gathered so far, so what
 * they say depends on which indicators have been evaluated before them.
 */
#include "base/platform/CodePage.h"
#include "base/text/StringUtilities.h"
#include "phishing/page/PageAnalysisData.h"
#include "phishing/scoring/methods/Compare.h"
#include "phishing/scoring/methods/ComplexMethods.h"

#include <fmt/xchar.h>

#include <algorithm>
#include <charconv>
#include <limits>

namespace hexpane::ComplexMethods {
namespace {

// Divides as floats, so 3 of 4 is 0.75 and not 0. A whole of 0 would give infinity or NaN; the
// callers here return before that can happen.
float Ratio(std::integral auto part, std::integral auto whole)
{
    return static_cast<float>(part) / static_cast<float>(whole);
}

// As atof reads it, whatever locale the host has set: 0 when there is no number.
float ToFloat(std::wstring_view text)
{
    const std::string narrow = ToNarrow(text, CodePage::ThreadAnsi);
    std::string_view digits = narrow;
    // Text that is all whitespace gives npos here, and the min turns that into removing
    // everything.
    digits.remove_prefix(std::min(digits.find_first_not_of(" \t\n\v\f\r"), digits.size()));
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+'))
        digits.remove_prefix(1);

    double value = 0;
    // from_chars would also accept "inf", "nan" and a minus sign of its own. Requiring a digit or
    // a point first makes those 0, and "--5" as well.
    if (digits.find_first_of(".0123456789") == 0) {
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // On a range error from_chars leaves value at 0, which suits "1e-999" but not "1e999";
        // only the latter becomes infinity. The sign is sought only within the characters that
        // were read, so a minus behind the number does not count.
        const bool isTiny = digits.find('-') < static_cast<size_t>(end - digits.data()); // by its exponent
        if (error == std::errc::result_out_of_range && !isTiny)
            value = std::numeric_limits<double>::infinity();
    }
    return static_cast<float>(negative ? -value : value);
}

// One record stands for m_nAlike forms: 2 inputs in a record with 3 alike add 6. The count is
// widened before the multiplication, so the product is not cut to 32 bits.
int64_t SumOverForms(const CPageAnalysisData& page, int32_t FormRecord::* count)
{
    int64_t sum = 0;
    for (const FormRecord& form : page.m_Forms)
        sum += int64_t{form.*count} * form.m_nAlike;
    return sum;
}

// The fields of all forms that take typing.
int64_t TypedFields(const CPageAnalysisData& page)
{
    return SumOverForms(page, &FormRecord::m_nTextAreas) + SumOverForms(page, &FormRecord::m_nTextInputs) +
           SumOverForms(page, &FormRecord::m_nPasswordInputs);
}

// Only a divisor of 0 is taken as 1. Any other sum, a negative one from a page's own counts included, divides as it
// is.
int64_t NonZero(int64_t sum)
{
    return sum == 0 ? 1 : sum;
}

// The elements that begin a line.
int64_t LineTags(const CPageAnalysisData& page)
{
    // The first operand is widened so that the whole sum is made in 64 bits. A page without such
    // elements counts as one line.
    return NonZero(int64_t{page.m_nParagraphs} + page.m_nLineBreaks + page.m_nTableRows);
}

// Imitations tend to point all their links at one or two places.
bool HasRepetitiveLinks(const CPageAnalysisData& page)
{
    constexpr double kLeastVariety = 0.2;
    constexpr int32_t kTooOften = 10;
    if (page.m_HttpLinks.empty() || page.m_LinkUrlCounts.IsEmpty())
        return false;
    // 100 HTTP links with 15 different URLs have a variety of 0.15 and are repetitive. So is a
    // page where one URL occurs 10 times, however varied the rest are.
    return double{Ratio(page.m_LinkUrlCounts.Size(), page.m_HttpLinks.size())} < kLeastVariety ||
           std::ranges::any_of(page.m_LinkUrlCounts.InAnyOrder(),
                               [](const WordCounter::Entry& link) { return link.count >= kTooOften; });
}

// Matches with the label behind the first signature that fits. The last signature may lack its label.
bool MatchSignature(std::span<const std::wstring> signaturesAndLabels, const auto& fits, Finding& finding)
{
    // Signatures stand at even places, their labels behind them. Match sets the flag that the loop
    // condition reads, so later pairs cannot overwrite the label.
    for (size_t i = 0; i < signaturesAndLabels.size() && !finding.IsMatched(); i += 2) {
        if (fits(signaturesAndLabels[i]))
            finding.Match(i + 1 < signaturesAndLabels.size() ? signaturesAndLabels[i + 1] : std::wstring_view());
    }
    return finding.IsMatched();
}

} // namespace

void WordsPerInput(const Input& input, Finding& finding)
{
    const int64_t fields = TypedFields(input.page) + SumOverForms(input.page, &FormRecord::m_nSelects);
    // Whole division: 100 words over 3 fields give 33, and without fields the word count stays as
    // it is. The figure is recorded even if the method does not match.
    const int64_t words = input.page.m_TextData.m_nWordCount / NonZero(fields);
    finding.SetFound(fmt::to_wstring(words));
    if (words > input.operand.integer)
        finding.Match(fmt::to_wstring(input.operand.integer));
}

void InputDensity(const Input& input, Finding& finding)
{
    constexpr int32_t kWordsPerLine = 12;
    constexpr double kThreshold = 0.0199;
    const CPageAnalysisData& page = input.page;
    if (page.m_nFormsWithInputs == 0)
        return;

    const TextData& text = page.m_TextData;
    // The larger of two estimates of the text's length. With 240 words, 10 line tags and 25 line
    // breaks it is 240 / 12 + 10 = 30. One typed field per form then gives 0.033 and matches; it
    // would do so up to 50 lines, but not at 51.
    const int64_t lines = std::max<int64_t>(text.m_nLineBreaks, text.m_nWordCount / kWordsPerLine + LineTags(page));
    const double density = Ratio(TypedFields(page), page.m_nFormsWithInputs) / static_cast<float>(lines);
    if (density > kThreshold) {
        const std::wstring figure = fmt::format(L"{:.5g}", density);
        finding.SetFound(figure);
        finding.Match(figure);
    }
}

void ImageStatisticShare(const Input& input, Finding& finding)
{
    const CPageAnalysisData& page = input.page;
    if (page.m_ImageSources.empty() || page.m_nImageStatistic == 0)
        return;

    const float share = Ratio(page.m_nImageStatistic, page.m_ImageSources.size());
    // Both sides are floats. As a float, 1 of 10 lies slightly above the double 0.1 and would
    // otherwise exceed a threshold of 0.1.
    if (share > static_cast<float>(input.operand.number)) {
        const std::wstring figure = StringUtilities::FloatToString(share);
        finding.SetFound(figure);
        finding.Match(figure);
    }
}

void ImageAreaRatio(const Input& input, Finding& finding)
{
    constexpr float kLineHeight = 30;
    constexpr float kLineWidth = 800;
    constexpr double kThreshold = 0.4;
    if (input.page.m_nImageArea < 1)
        return;

    // Each line tag stands for 30 by 800 pixels, so a page with one has a text area of 24000.
    const float textArea = static_cast<float>(LineTags(input.page)) * kLineHeight * kLineWidth;
    const float ratio = static_cast<float>(input.page.m_nImageArea) / textArea;
    finding.SetFound(fmt::to_wstring(static_cast<int32_t>(ratio * 10000)) + L"/10000");
    // The ratio is a float and the threshold a double: an image area of 9600 against 24000 gives
    // the float nearest 0.4, which lies just above the double, and matches.
    if (double{ratio} > kThreshold)
        finding.Match(L"0.40");
}

void SameHostLinkShare(const Input& input, Finding& finding)
{
    const CPageAnalysisData& page = input.page;
    const int32_t ownLinks = page.m_LinkHostCounts.Count(page.m_PageUrl.m_host);
    if (page.m_Links.empty() || ownLinks < 1 || HasRepetitiveLinks(page))
        return;

    const float share = Ratio(ownLinks, page.m_Links.size());
    const auto threshold = static_cast<float>(input.operand.number);
    if (share > threshold) {
        // Here the found text is the threshold and the detail is the share.
        finding.SetFound(StringUtilities::FloatToString(threshold));
        finding.Match(StringUtilities::FloatToString(share));
    }
}

// The operand's list is a threshold, followed by signatures that each have a label behind them.
void PageSignatureMatch(const Input& input, Finding& finding)
{
    const std::wstring& signature = input.page.m_PageSignature;
    const std::span<const std::wstring> list = input.operand.lists[0];
    // A first entry without a number reads as 0 and turns the method off. So does an empty list,
    // which must not reach subspan(1) below.
    const float threshold = list.empty() ? 0 : ToFloat(list.front());
    if (signature.empty() || threshold == 0)
        return;

    const auto isEqual = [&](const std::wstring& known) { return known == signature; };
    const auto isSimilar = [&](const std::wstring& known) { return Compare::IsSimilar(signature, known, threshold); };
    // The whole list is tried for an equal signature before any similar one, so an exact match
    // further down beats a near one above it.
    if (!MatchSignature(list.subspan(1), isEqual, finding))
        MatchSignature(list.subspan(1), isSimilar, finding);
}

void IndicatorMatched(const Input& input, Finding& finding)
{
    // Answer also writes "true" or "false" as the found text, so a miss leaves text behind too.
    finding.Answer(input.IsMatched(input.operand.integer));
}

void IndicatorNotMatched(const Input& input, Finding& finding)
{
    finding.Answer(!input.IsMatched(input.operand.integer));
}

// The operand's list is the lower and the upper bound.
void ScoreInRange(const Input& input, Finding& finding)
{
    const float score = input.indicators.CombineScore(input.results, input.stop).score;
    const std::vector<std::wstring>& bounds = input.operand.lists[0];
    // Both bounds belong to the range, and a list of any other length never matches. A bound that
    // holds no number reads as 0.
    finding.MatchIf(bounds.size() == 2 && ToFloat(bounds[0]) <= score && score <= ToFloat(bounds[1]));
}

} // namespace hexpane::ComplexMethods
