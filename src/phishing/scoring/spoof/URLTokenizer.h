#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

struct CrackedUrl;
class UrlData;

// Turns a URL into tokens that each say one thing about it: a code, "*" and a value, such as "BQ*2" for a host with two
// hyphens. The configuration's table is keyed by these texts, so none of them may ever change.
class URLTokenizer {
public:
    // The words, in lower case, are cut out of the URL as tokens of their own. They must outlive the tokenizer.
    explicit URLTokenizer(std::span<const std::wstring> knownWords) : m_knownWords(knownWords) {}

    // Appends the tokens of a parsed URL. A record without parts is tokenized by its text.
    void Tokenize(const UrlData& url);

    // Replaces the tokens with those of a URL text.
    void TokenizeString(const std::wstring& url);

    void AddToken(std::wstring_view code, std::wstring_view value = {});

    // In the order in which they were made; a token may be there more than once.
    const std::vector<std::wstring>& Tokens() const { return m_tokens; }

    // Four decimal numbers up to 255, of which an empty one is 0.
    static std::optional<std::array<uint8_t, 4>> ParseIPv4Host(std::wstring_view host);

private:
    void AddUrlTokens(const CrackedUrl& url);
    void AddCount(std::wstring_view code, size_t count, size_t most, std::wstring_view more);
    void AddWordTokens(std::wstring_view source, std::wstring_view prefix);
    void AddWordsOfPieces(std::wstring_view text, std::wstring_view prefix);
    void AddFileNameWords(std::wstring_view name);
    void AddHostTokens(std::wstring_view host);
    void AddCharacterTokens(std::wstring_view host);
    void AddHostNameTokens(std::wstring_view host);
    void AddHyphenWords(std::wstring_view label);
    void AddLabelWords(std::wstring_view labels);
    void AddPathTokens(std::wstring_view directory);
    void AddTrailingDigits(std::wstring_view directory);
    void AddQueryTokens(std::wstring_view query);
    void AddParameterTokens(std::wstring_view parameter);

    std::span<const std::wstring> m_knownWords;
    std::vector<std::wstring> m_tokens;
};

} // namespace hexpane
