/*
 * Compares texts for the detection methods: by wildcard, by occurrence, by equality and by edit
 * distance. The functions keep no state and work on views, so the caller's texts must outlive the
 * call. WildcardMatch hands patterns with a star to WildcardStarMatch, which carries a set of
 * reachable places from one pattern unit to the next through StepOver.
 */
#include "phishing/scoring/methods/Compare.h"

#include "base/text/StringUtilities.h"
#include "base/text/TextSearch.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace hexpane::ComplexMethods {
namespace {

constexpr size_t kNowhere = std::wstring_view::npos;
constexpr wchar_t kStar = L'*';
constexpr size_t kFirstStarBudget = 32;
constexpr size_t kLaterStarBudget = 2;

// The places in a text that the pattern so far can lead to, ascending and each once. Following them all together keeps
// the work within the length of the pattern times that of the text, where trying one after the other is exponential.
using Places = std::vector<size_t>;

// Steps over the unit wherever it stands at most `budget` units behind one of the places.
void StepOver(wchar_t unit, size_t budget, std::wstring_view text, const Places& from, Places& to)
{
    to.clear();
    // The position carries over from one place to the next, so overlapping windows are scanned
    // once and the result stays ascending without duplicates. With places 1 and 2 and a budget of
    // 2, the first scans 1 to 3 and the second only 4.
    size_t position = 0;
    for (const size_t place : from) {
        for (position = std::max(position, place); position <= place + budget && position < text.size(); ++position) {
            if (text[position] == unit)
                to.push_back(position + 1);
        }
    }
}

} // namespace

bool WildcardStarMatch(std::wstring_view text, std::wstring_view pattern, size_t skipBudget)
{
    Places places{0};
    Places next;
    bool afterStar = false;
    for (const wchar_t unit : pattern) {
        // The places ascend, so a first one at the text's end means that nothing is left for this
        // unit or star. That is why "ab*" fails on "ab" but fits "abc".
        if (places.empty() || places.front() == text.size())
            return false;
        if (unit == kStar) {
            afterStar = true;
            continue;
        }
        // The first star uses up the caller's budget, and the exchange leaves the smaller one for
        // those after it. A unit without a star before it must stand exactly at a place. Stars in
        // a row act as one, as they only set the flag again.
        StepOver(unit, afterStar ? std::exchange(skipBudget, kLaterStarBudget) : 0, text, places, next);
        places.swap(next);
        afterStar = false;
    }
    return !pattern.empty() && !places.empty();
}

bool Compare::WildcardMatch(std::wstring_view text, std::wstring_view pattern)
{
    return pattern.find(kStar) == kNowhere ? text == pattern : WildcardStarMatch(text, pattern, kFirstStarBudget);
}

bool Compare::Contains(std::wstring_view needle, std::wstring_view text)
{
    return FindText(text, needle) != kNowhere;
}

bool Compare::ContainsWord(std::wstring_view word, std::wstring_view text)
{
    if (word.empty())
        return false;

    size_t end = 0;
    while (const wchar_t* const occurrence = FindNoCase(text.substr(end), word)) {
        const size_t begin = occurrence - text.data();
        end = begin + word.size();
        // An occurrence inside a longer word is passed over and the search goes on behind it:
        // "pay" is rejected in "payer" but found in "payer, pay".
        if ((begin == 0 || !IsLetter(text[begin - 1])) && (end == text.size() || !IsLetter(text[end])))
            return true;
    }
    return false;
}

int32_t Compare::CountContained(std::wstring_view text, std::span<const std::wstring> items, int32_t wanted)
{
    if (wanted < 0)
        return -1;

    int32_t count = 0;
    // An item that is listed twice counts twice. With a wanted number of 0 nothing is searched.
    for (size_t i = 0; i < items.size() && count < wanted; ++i)
        count += Contains(items[i], text);
    return count;
}

std::optional<size_t> Compare::IndexOfEqual(std::wstring_view text, std::span<const std::wstring> items)
{
    const auto item = std::ranges::find(items, text);
    return item == items.end() ? std::nullopt : std::optional<size_t>(item - items.begin());
}

bool Compare::IsSimilar(std::wstring_view text, std::wstring_view candidate, float threshold)
{
    const auto length = static_cast<float>(text.size());
    const auto candidateLength = static_cast<float>(candidate.size());
    // Turns away texts of very different length before the costlier edit distance. Lengths 8 and
    // 10 differ by 0.2 of the candidate, which fails a threshold of 0.1. An empty candidate counts
    // as a difference of 1, which avoids dividing by zero.
    if ((candidate.empty() ? 1 : std::abs(length - candidateLength) / candidateLength) > threshold)
        return false;

    const auto distance = static_cast<float>(StringUtilities::EditDistance(text, candidate));
    // The comparison is strict, so a threshold of 0 rejects even equal texts. An empty text has no
    // length to divide by and uses the bare distance.
    return threshold > (text.empty() ? distance : distance / length);
}

} // namespace hexpane::ComplexMethods
