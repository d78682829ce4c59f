/*
 * Searches a page's scripts, comments and sources for encoded scripts, scripts that build popups,
 * and traces of a program that saved the page, and also picks out pages that are Flash without
 * text. The public methods gather the page data and answer through the Finding, while the helpers
 * above them work on plain text. Where several traces are tested, the first that fits supplies the
 * label, so the order of the tests decides what is reported.
 */
#include "base/text/Characters.h"
#include "base/text/TextSearch.h"
#include "phishing/page/PageAnalysisData.h"
#include "phishing/scoring/methods/Compare.h"
#include "phishing/scoring/methods/ComplexMethods.h"

#include <algorithm>

namespace hexpane::ComplexMethods {
namespace {

constexpr size_t kNowhere = std::wstring_view::npos;
constexpr std::wstring_view kArray = L"array";

// A line of an encoded script is longer than this, and has more escapes or commas in a row than that.
constexpr size_t kLongestPlainLine = 150;
constexpr size_t kMostPlainItems = 20;

// Hops from one percent sign to the next and needs 21 of them. The first may have up to 100
// characters before it, each later one up to 10 between it and the last, so a run of %u0041 (five
// between) passes. What follows a percent sign is not examined.
bool IsHexEncoded(std::wstring_view line)
{
    constexpr size_t kLongestLead = 100;
    constexpr size_t kLongestGap = 10;
    size_t allowed = kLongestLead;
    for (size_t escapes = 0; escapes <= kMostPlainItems; ++escapes) {
        const size_t at = line.substr(0, allowed + 1).find(L'%');
        if (at == kNowhere)
            return false;
        line.remove_prefix(at + 1);
        allowed = kLongestGap;
    }
    return true;
}

// Every "array" before one bracket leads to the same list, so the search goes on behind that bracket.
bool HasLongNumberArray(std::wstring_view line, size_t firstArray)
{
    // A closing bracket found first means that this "array" opens no list of its own, as in
    // "(array)", and the search moves on behind it.
    const auto isBracket = [](wchar_t unit) { return unit == L'(' || unit == L')'; };
    // A space or a quote ends the list: "(1, 2" counts one comma. It takes 21 commas, so 22
    // numbers without spaces, to match.
    const auto isListed = [](wchar_t unit) { return unit == L',' || IsDecimalDigit(unit); };
    for (size_t at = firstArray; at != kNowhere; at = FindText(line, kArray)) {
        const auto bracket = std::find_if(line.begin() + at, line.end(), isBracket);
        if (bracket == line.end())
            return false;
        const auto listEnd = std::find_if_not(bracket + 1, line.end(), isListed);
        if (*bracket == L'(' && static_cast<size_t>(std::count(bracket, listEnd, L',')) > kMostPlainItems)
            return true;
        line = {listEnd, line.end()};
    }
    return false;
}

std::optional<std::wstring_view> DetectEncodedLine(std::wstring_view line)
{
    if (line.size() <= kLongestPlainLine)
        return std::nullopt;
    const size_t array = FindText(line, kArray);
    // A line that mentions "array" is never tested for hex escapes. Without the word,
    // HasLongNumberArray gets kNowhere, skips its loop and returns false.
    if (array == kNowhere && IsHexEncoded(line))
        return L"hex encoded";
    return HasLongNumberArray(line, array) ? std::optional(line) : std::nullopt;
}

// The name of the encoding, or the line of the script that gives it away.
std::optional<std::wstring_view> DetectEncodedScript(std::wstring_view script, std::wstring_view comments,
                                                     bool hasEncodedLanguage)
{
    if (Compare::Contains(L" htmlcrypt ", comments) || Compare::Contains(L"function process(ar)", script))
        return L"htmlcrypt encoded";
    if (Compare::Contains(L"ky+codeIt", script))
        return L"psyral phobia encoded";

    for (size_t begin = 0; begin < script.size();) {
        // The last line has no line feed, so substr takes all that is left. Adding 1 below then
        // puts begin past the end of the script, which ends the loop.
        const std::wstring_view line = script.substr(begin, FindText(script.substr(begin), L"\n"));
        if (const auto label = DetectEncodedLine(line))
            return label;
        begin += line.size() + 1;
    }
    // The declared language is the last resort, so a more telling label wins. A page that declares
    // vbscript.encode gets this same label.
    return hasEncodedLanguage ? std::optional<std::wstring_view>(L"jscript.encode") : std::nullopt;
}

bool BuildsPopup(std::wstring_view script)
{
    const auto has = [&](std::wstring_view marker) { return Compare::Contains(marker, script); };
    return has(L"createpopup") && (has(L"setinterval") || has(L"settimeout")) &&
           ((has(L"tahoma") && has(L"http")) || has(L"vuln_html"));
}

bool IsInSavedFolder(std::wstring_view source)
{
    return Compare::Contains(L"_files\\", source) || Compare::Contains(L"_files/", source);
}

// Names the program that saved the page, by the traces that it leaves.
std::optional<std::wstring_view> SavedPageLabel(std::wstring_view comments, bool hasSavedFolder)
{
    const auto has = [&](std::wstring_view marker) { return Compare::Contains(marker, comments); };
    // A saved folder among the sources outranks whatever the comments say.
    if (hasSavedFolder)
        return L"[name]_files/ folder";
    if (has(L"saved from url="))
        return L"internet explorer copy";
    if (has(L"this document saved from"))
        return L"opera copy";
    if (has(L"mirrored from") || has(L"by httrack website copier"))
        return L"winhttrack website copier";
    return std::nullopt;
}

} // namespace

void EncodedScript(const Input& input, Finding& finding)
{
    const CPageAnalysisData& page = input.page;
    const bool hasEncodedLanguage = std::ranges::any_of(page.m_ScriptLanguages, [](const std::wstring& language) {
        return language == L"jscript.encode" || language == L"vbscript.encode";
    });
    // The label may be a view of a line in this string, so the string must live until Match has
    // taken it. A temporary would be gone by then.
    const std::wstring script = TextList(page.m_ScriptTexts).Joined();
    if (const auto label = DetectEncodedScript(script, TextList(page.m_Comments).Joined(), hasEncodedLanguage))
        finding.Match(*label);
}

void PopupScript(const Input& input, Finding& finding)
{
    // Each script is tested by itself: markers that are spread over two scripts do not add up to a
    // match. The found text is the whole of the first script that fits.
    const auto script = std::ranges::find_if(input.page.m_ScriptTexts, BuildsPopup);
    if (script != input.page.m_ScriptTexts.end()) {
        finding.SetFound(*script);
        finding.Match();
    }
}

void SavedPage(const Input& input, Finding& finding)
{
    const CPageAnalysisData& page = input.page;
    const bool hasSavedFolder = std::ranges::any_of(page.m_ImageSources, IsInSavedFolder) ||
                                std::ranges::any_of(page.m_ScriptSources, IsInSavedFolder);
    if (const auto label = SavedPageLabel(TextList(page.m_Comments).Joined(), hasSavedFolder))
        finding.Match(*label);
}

void FlashOnlyPage(const Input& input, Finding& finding)
{
    constexpr int32_t kMostElements = 100;
    const CPageAnalysisData& page = input.page;
    // The body text must be empty, not merely blank. A page of 100 elements still matches, one of
    // 101 does not.
    finding.MatchIf(page.m_bHasFlash && page.m_nFormCount == 0 && page.m_nElementCount <= kMostElements &&
                    page.m_TextData.m_BodyText.empty());
}

} // namespace hexpane::ComplexMethods
