#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hexpane {

class CURLAnalysisData;
class UrlData;
class URLTokenizer;

enum class SpoofVerdict : uint32_t {
    Undecided = 1,
    SpoofLike = 2,
    NotSpoofLike = 3,
};

// Says how much a URL looks like that of a spoofed site, as a naive-Bayes text filter would: by the probabilities of
// its most telling tokens.
class SpoofScorer {
public:
    explicit SpoofScorer(const CURLAnalysisData& table) : m_table(table) {}

    // Tokenizes the URL and takes the steps below.
    SpoofVerdict ScoreURL(const UrlData& url);

    void GetTokenScores(const URLTokenizer& tokenizer);
    float ComputeURLSpooficity();
    SpoofVerdict Classify();

    // -1 until computed. Not a number when one token has the probability 0 and another 1.
    float Spooficity() const { return m_spooficity; }

private:
    struct TokenScore {
        float distance; // of the probability from one half
        float probability;
        std::wstring token;
    };

    const CURLAnalysisData& m_table;
    std::vector<TokenScore> m_scores; // each token once, by distance and then by text
    float m_spooficity = -1;
};

} // namespace hexpane
