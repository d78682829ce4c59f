#include "phishing/scoring/spoof/SpoofScorer.h"

#include "phishing/config/URLAnalysisData.h"
#include "phishing/scoring/spoof/URLTokenizer.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace hexpane {
namespace {

constexpr float kUnknownTokenProbability = 0.4F;
constexpr std::wstring_view kCharacterTokenCode = L"AG"; // counts only when the table knows it
constexpr size_t kMostTokensCombined = 25;
constexpr float kSpoofLikeAbove = 0.85F;
constexpr float kNotSpoofLikeUpTo = 0.15F;

} // namespace

SpoofVerdict SpoofScorer::ScoreURL(const UrlData& url)
{
    URLTokenizer tokenizer(m_table.m_tokenizerWords);
    tokenizer.Tokenize(url);
    GetTokenScores(tokenizer);
    return Classify();
}

void SpoofScorer::GetTokenScores(const URLTokenizer& tokenizer)
{
    m_scores.clear();
    for (const std::wstring& token : tokenizer.Tokens()) {
        float probability = kUnknownTokenProbability;
        if (m_table.GetTokenScore(token, probability) || !token.starts_with(kCharacterTokenCode))
            m_scores.push_back({std::abs(probability - 0.5F), probability, token});
    }

    std::ranges::sort(m_scores, {}, [](const TokenScore& score) { return std::tie(score.distance, score.token); });
    const auto repeated = std::ranges::unique(m_scores, {}, &TokenScore::token);
    m_scores.erase(repeated.begin(), repeated.end());
}

float SpoofScorer::ComputeURLSpooficity()
{
    float spoofed = 1;
    float genuine = 1;
    for (size_t taken = 1; taken <= std::min(m_scores.size(), kMostTokensCombined); ++taken) {
        const float probability = m_scores[m_scores.size() - taken].probability;
        spoofed *= probability;
        genuine *= 1 - probability;
    }
    m_spooficity = m_scores.empty() ? 0 : spoofed / (spoofed + genuine);
    return m_spooficity;
}

SpoofVerdict SpoofScorer::Classify()
{
    const float spooficity = ComputeURLSpooficity();
    if (spooficity > kSpoofLikeAbove)
        return SpoofVerdict::SpoofLike;
    return spooficity <= kNotSpoofLikeUpTo ? SpoofVerdict::NotSpoofLike : SpoofVerdict::Undecided;
}

} // namespace hexpane
