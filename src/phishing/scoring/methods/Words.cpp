#include "base/text/StringUtilities.h"
#include "phishing/page/PageAnalysisData.h"
#include "phishing/scoring/methods/Compare.h"
#include "phishing/scoring/methods/ComplexMethods.h"

#include <algorithm>

namespace hexpane::ComplexMethods {
namespace {

constexpr size_t kNowhere = std::wstring_view::npos;

// One word happens to lie inside another that has nothing to do with it, and does not count there.
bool HoldsWord(std::wstring_view text, std::wstring_view word)
{
    constexpr std::wstring_view kInner = L"citi";
    constexpr std::wstring_view kOuter = L"geocities";
    constexpr size_t kOffset = kOuter.find(kInner);
    if (word != kInner)
        return Compare::Contains(word, text);

    for (size_t at = text.find(kInner); at != kNowhere; at = text.find(kInner, at + 1)) {
        if (at < kOffset || !text.substr(at - kOffset).starts_with(kOuter))
            return true;
    }
    return false;
}

bool HasAllowedTopLevel(std::wstring_view host, std::span<const std::wstring> excluded)
{
    const size_t dot = host.rfind(L'.');
    return dot != kNowhere && !Compare::IndexOfEqual(host.substr(dot + 1), excluded);
}

// The body text from one word through another. The positions of whole-page data need not lie within it.
std::wstring_view TextBetween(std::wstring_view body, const WordEntry& first, const WordEntry& last)
{
    body = body.substr(0, size_t{last.position} + last.length);
    return body.substr(std::min<size_t>(first.position, body.size()));
}

// Tells whether the trie had a hit, which is a match unless it spans no word.
bool SearchBodyWords(const Input& input, const TDWordSearch& phrases, Finding& finding)
{
    const TextData& text = input.page.m_TextData;
    const WordHashList& words = text.m_BodyWords;
    if (phrases.IsEmpty())
        return false;

    for (size_t i = 0; i < words.Count(); ++i) {
        uint32_t id = 0;
        uint32_t walked = 0;
        if (!phrases.Match(words, i, id, walked))
            continue;
        if (const WordEntry* const last = walked ? words.Get(i + walked - 1) : nullptr)
            finding.Match(TextBetween(text.m_BodyText, *words.Get(i), *last));
        return true;
    }
    return false;
}

void SearchImageSources(const Input& input, const TDLetterSearch& patterns, Finding& finding)
{
    const std::vector<std::wstring>& sources = input.page.m_ImageSources;
    if (patterns.IsEmpty())
        return;

    for (size_t i = 0; i < sources.size() && !finding.IsMatched() && !input.stop.IsRequested(); ++i) {
        if (uint32_t id = 0; patterns.FindInString(sources[i], id))
            finding.Match(sources[i]);
    }
}

} // namespace

void NormalizedContains(const Input& input, Finding& finding)
{
    const ExpressionValue& operand = input.operand;
    const bool isList = operand.kind == OperandKind::TextList;
    if (input.field.kind != AnalysisFieldValue::Kind::Text || (!isList && operand.kind != OperandKind::Text))
        return;

    std::wstring text = StringUtilities::ToLower(input.field.text);
    StringUtilities::NormalizeWord(text);
    const std::span<const std::wstring> words = isList ? std::span(operand.lists[0]) : std::span(&operand.text, 1);
    finding.MatchIf(std::ranges::any_of(words, [&](const std::wstring& word) { return HoldsWord(text, word); }));
}

// For a secret that is asked for in a plain text field: the third list names it, the other two excuse it.
void PageTextWordLists(const Input& input, Finding& finding)
{
    if (input.page.m_nPasswordInputs > 0)
        return;

    std::wstring labels = StringUtilities::ToLower(input.page.m_TextData.m_LabelTextLower);
    StringUtilities::RemoveNonAlphanumeric(labels);
    const auto holdsOneOf = [&](const auto& list) { return StringUtilities::ContainsAnyInList(labels, list, 1); };
    const auto& [excuses, moreExcuses, secrets] = input.operand.lists;
    finding.MatchIf(holdsOneOf(secrets) && !holdsOneOf(excuses) && !holdsOneOf(moreExcuses));
}

// The operand's text only switches the method on; its list holds the top-level labels to pass over.
void TermsOnPage(const Input& input, Finding& finding)
{
    const ExpressionValue& operand = input.operand;
    if (operand.text.empty() || !HasAllowedTopLevel(input.page.m_PageUrl.m_hostLower, operand.lists[0]))
        return;
    if (!SearchBodyWords(input, operand.wordTries[1], finding))
        SearchImageSources(input, operand.letterTries[2], finding);
}

} // namespace hexpane::ComplexMethods
