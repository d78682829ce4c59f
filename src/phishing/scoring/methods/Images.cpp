#include "base/text/StringUtilities.h"
#include "phishing/config/Configuration.h"
#include "phishing/page/PageAnalysisData.h"
#include "phishing/scoring/methods/ComplexMethods.h"

#include <fmt/xchar.h>

#include <algorithm>
#include <cwctype>
#include <limits>

namespace hexpane::ComplexMethods {
namespace {

constexpr size_t kNowhere = std::wstring_view::npos;

struct ImageSize {
    float Flatness() const { return static_cast<float>(height) / static_cast<float>(width); }

    int32_t width;
    int32_t height;
};

// The shapes of images that carry text in place of the page's own: pixels, bounds included. Flatness is height over
// width; the least width is at least 1, so it is never taken of an empty image.
struct TextImageShape {
    int32_t leastWidth;
    int32_t mostWidth;
    int32_t leastHeight;
    int32_t mostHeight;
    float mostFlatness;

    bool Fits(ImageSize image) const
    {
        return image.width >= leastWidth && image.width <= mostWidth && image.height >= leastHeight &&
               image.height <= mostHeight && image.Flatness() <= mostFlatness;
    }
};

constexpr int32_t kAnyWidth = std::numeric_limits<int32_t>::max();
constexpr float kAnyFlatness = std::numeric_limits<float>::infinity();

constexpr TextImageShape kTextLineImage{24, 432, 12, 36, kAnyFlatness};
constexpr TextImageShape kWordImage{20, kAnyWidth, 10, 20, 0.5F};
constexpr TextImageShape kSentenceImage{1, kAnyWidth, 10, 50, 0.23F};

size_t CountImages(const CPageAnalysisData& page, const TextImageShape& shape)
{
    size_t count = 0;
    for (size_t i = 0; i < std::min(page.m_ImageWidths.size(), page.m_ImageHeights.size()); ++i)
        count += shape.Fits({page.m_ImageWidths[i], page.m_ImageHeights[i]});
    return count;
}

// The indicators that an operand names: "7" speaks for the method, "-7" against it, and so does "0".
class References {
public:
    explicit References(const Evaluation& evaluation) : m_evaluation(evaluation) {}

    void Add(std::wstring_view text)
    {
        const int64_t number = StringUtilities::ToInt(text);
        if (number >= 1)
            m_anyFor |= m_evaluation.IsMatched(number);
        else
            m_anyAgainst |= m_evaluation.IsMatched(-number);
    }

    bool Agree() const { return m_anyFor && !m_anyAgainst; }

private:
    const Evaluation& m_evaluation;
    bool m_anyFor = false;
    bool m_anyAgainst = false;
};

// As References, but an indicator written "=7" must have matched unless the page so far merely looks harmless.
bool ReferencesAllowImageTests(const Input& input)
{
    const CombinedScore soFar = input.indicators.CombineScore(input.results, input.stop);
    const bool requirementsApply = soFar.verdict != Verdict::NotPhishing || soFar.decisive;

    References references(input);
    for (const std::wstring_view text : input.operand.lists[0]) {
        if (!text.starts_with(L'='))
            references.Add(text);
        else if (requirementsApply && !input.IsMatched(StringUtilities::ToInt(text.substr(1))))
            return false;
    }
    return references.Agree();
}

std::optional<std::wstring_view> DetectTextAsImages(const CPageAnalysisData& page)
{
    if (const size_t words = CountImages(page, kWordImage)) {
        const size_t gaps = CountTextGaps(page.m_TextData.m_BodyTextLower);
        if (gaps >= 1 && gaps <= words)
            return L"images for words";
    }
    if (CountImages(page, kSentenceImage) > 1)
        return L"images for sentence/paragraph";
    if (!page.m_BackgroundImages.empty() && page.m_TextData.m_nWordCount <= 0)
        return L"one big image";
    return std::nullopt;
}

// A word may be missing before the first letter, between two spaces, and before the mark that ends the sentence. The
// first of these counts only once a sentence of the line has begun in lower case.
size_t CountSentenceGaps(std::wstring_view sentence, bool& lowerSeen)
{
    const auto letter = std::ranges::find_if(sentence, IsLetter);
    const bool indented = std::any_of(sentence.begin(), letter, IsWhitespace);
    if (indented && letter != sentence.end() && !std::iswupper(*letter))
        lowerSeen = true;

    const auto bothSpaces = [](wchar_t left, wchar_t right) { return IsWhitespace(left) && IsWhitespace(right); };
    size_t gaps = indented && lowerSeen;
    gaps += std::adjacent_find(letter, sentence.end(), bothSpaces) != sentence.end();
    gaps += sentence.size() > 1 && IsWhitespace(sentence[sentence.size() - 2]);
    return gaps;
}

} // namespace

size_t CountTextGaps(std::wstring_view text)
{
    constexpr std::wstring_view kEnds = L".?!\r\n";
    size_t gaps = 0;
    bool lowerSeen = false;
    for (size_t end = text.find_first_of(kEnds); end != kNowhere; end = text.find_first_of(kEnds)) {
        if (text[end] == L'\r' || text[end] == L'\n')
            lowerSeen = false;
        else
            gaps += CountSentenceGaps(text.substr(0, end + 1), lowerSeen);
        text.remove_prefix(end + 1);
    }
    return gaps;
}

void TextSizedImages(const Input& input, Finding& finding)
{
    // With next to no label text, this many images are enough by themselves.
    constexpr size_t kFewestImagesAlone = 6;
    constexpr size_t kLongestLabelsAlone = 7;
    // Otherwise their sizes and the operand's indicators must agree.
    constexpr size_t kFewestImages = 8;
    constexpr size_t kLongestLabels = 100;
    constexpr float kLeastShareOfLines = 0.5F;

    const TextData& text = input.page.m_TextData;
    const size_t images = input.page.m_ImagePaths.size();
    const size_t labelLength = text.m_LabelText.size();
    if (images >= kFewestImagesAlone && labelLength <= kLongestLabelsAlone && !text.m_bUnlabelledField) {
        finding.Match(L"0");
        return;
    }

    References references(input);
    for (const std::wstring& reference : input.operand.lists[0])
        references.Add(reference);

    const size_t lines = CountImages(input.page, kTextLineImage);
    finding.SetDetail(fmt::to_wstring(lines));
    finding.MatchIf(images >= kFewestImages && references.Agree() && labelLength <= kLongestLabels &&
                    static_cast<float>(lines) / static_cast<float>(images) >= kLeastShareOfLines);
}

// Works in test mode only.
void TextAsImages(const Input& input, Finding& finding)
{
    if (input.configuration.m_bLiveMode || !ReferencesAllowImageTests(input))
        return;
    if (const auto label = DetectTextAsImages(input.page)) {
        finding.Match(*label);
        input.page.m_bTextAsImages = true;
    }
}

} // namespace hexpane::ComplexMethods
