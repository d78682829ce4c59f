#include "phishing/scoring/spoof/URLTokenizer.h"

#include "base/text/StringUtilities.h"
#include "phishing/scoring/spoof/CrackedUrl.h"
#include "phishing/scoring/spoof/TokenSplitter.h"
#include "phishing/url/UrlData.h"

#include <fmt/xchar.h>

#include <algorithm>

namespace hexpane {
namespace {

constexpr size_t kNowhere = std::wstring_view::npos;

// The whole URL
constexpr std::wstring_view kScheme = L"BD*";
constexpr std::wstring_view kHasCredentials = L"BW*1";
constexpr std::wstring_view kPort = L"BE*";
constexpr std::wstring_view kIsEncoded = L"CE*1";

// Any source of words
constexpr std::wstring_view kLongerThan = L"BP*";
constexpr std::wstring_view kKnownWord = L"BG*";

// The host
constexpr std::wstring_view kHostIsName = L"BI*AM";
constexpr std::wstring_view kHostIsAddress = L"BI*AJ";
constexpr std::wstring_view kNetwork = L"BJ*";
constexpr std::wstring_view kHostCharacter = L"AGAE*";
constexpr std::wstring_view kHostDigits = L"ALAE*";
constexpr std::wstring_view kHostHyphens = L"BQ*";
constexpr std::wstring_view kHostDots = L"BT*";
constexpr std::wstring_view kTopLevel = L"BS*";
constexpr std::wstring_view kSiteWord = L"BU*";
constexpr std::wstring_view kSubdomainWord = L"AE*";

// The path
constexpr std::wstring_view kFileNameWord = L"AF*";
constexpr std::wstring_view kExtension = L"BH*";
constexpr std::wstring_view kDirectoryWord = L"BK*";
constexpr std::wstring_view kTrailingDigits = L"CG*";
constexpr std::wstring_view kSlashes = L"BKBL*";
constexpr std::wstring_view kHiddenDirectory = L"BX*1";
constexpr std::wstring_view kDirectoryLength = L"BKBM*AK";
constexpr std::wstring_view kLongDirectory = L"BKBM*AN";
constexpr std::wstring_view kTildes = L"BKBN*";
constexpr std::wstring_view kDirectoryDots = L"BKBO*";

// The query
constexpr std::wstring_view kNameWord = L"AIBY*";
constexpr std::wstring_view kValueWord = L"AIBZ*";
constexpr std::wstring_view kParameters = L"AICD*";

// Counts above the cap share one value.
constexpr size_t kMostHostDigits = 10;
constexpr std::wstring_view kManyHostDigits = L"AS";
constexpr size_t kMostHostHyphens = 3;
constexpr size_t kMostSomeHostHyphens = 5;
constexpr std::wstring_view kSomeHostHyphens = L"AP";
constexpr std::wstring_view kManyHostHyphens = L"AQ";
constexpr size_t kMostSlashes = 12;
constexpr std::wstring_view kManySlashes = L"AT";
constexpr size_t kMostTildes = 1;
constexpr std::wstring_view kManyTildes = L"AR";
constexpr size_t kMostDirectoryDots = 3;
constexpr std::wstring_view kManyDirectoryDots = L"AO";

std::wstring Decimal(std::integral auto number)
{
    return fmt::to_wstring(number);
}

size_t CountOf(wchar_t unit, std::wstring_view text)
{
    return std::ranges::count(text, unit);
}

// Visits what lies between the separators, also when it is empty.
void ForEachPart(std::wstring_view text, wchar_t separator, const auto& visit)
{
    for (size_t begin = 0; begin <= text.size();) {
        const size_t end = std::min(text.find(separator, begin), text.size());
        visit(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

bool HasParts(const UrlData& url)
{
    return !std::ranges::all_of(std::array{url.m_scheme, url.m_host, url.m_normalizedUrl, url.m_domain, url.m_mainLabel,
                                           url.m_user, url.m_password, url.m_path, url.m_directory, url.m_file,
                                           url.m_extension, url.m_extraInfo, url.m_targetUrl},
                                [](std::wstring_view part) { return part.empty(); });
}

struct PathParts {
    std::wstring_view directory{};
    std::wstring_view name{};
    std::wstring_view extension{};
};

// What has no plausible extension is taken for a directory.
PathParts SplitPath(std::wstring_view path)
{
    constexpr size_t kLongestExtension = 4;
    const size_t slash = path.rfind(L'/');
    if (slash == kNowhere)
        return {};

    const std::wstring_view file = path.substr(slash + 1);
    const size_t dot = file.rfind(L'.');
    const std::wstring_view name = file.substr(0, dot);
    const std::wstring_view extension = dot == kNowhere ? std::wstring_view() : file.substr(dot + 1);
    if (!name.empty() && extension.empty())
        return {.directory = path.substr(0, slash + 1 + name.size())};
    if (!name.empty() && extension.size() > kLongestExtension)
        return {.directory = path};
    return {path.substr(0, slash), name, extension};
}

} // namespace

void URLTokenizer::Tokenize(const UrlData& url)
{
    if (!HasParts(url)) {
        TokenizeString(std::wstring(url.m_url));
        return;
    }
    AddUrlTokens({
        .scheme = std::wstring(url.m_scheme),
        .hasCredentials = !url.m_user.empty(),
        .host = std::wstring(url.m_host),
        .port = url.m_isDefaultPort ? CrackedUrl::kNoPort : static_cast<int32_t>(url.m_port),
        .path = std::wstring(url.m_path),
        .query = std::wstring(url.m_extraInfo),
    });
}

void URLTokenizer::TokenizeString(const std::wstring& url)
{
    m_tokens.clear();
    if (DecodeUrlText(url) != url)
        AddToken(kIsEncoded);
    if (const std::optional<CrackedUrl> cracked = CrackUrl(url))
        AddUrlTokens(*cracked);
}

void URLTokenizer::AddToken(std::wstring_view code, std::wstring_view value)
{
    m_tokens.emplace_back(code).append(value);
}

std::optional<std::array<uint8_t, 4>> URLTokenizer::ParseIPv4Host(std::wstring_view host)
{
    std::array<uint8_t, 4> numbers{};
    size_t index = 0;
    for (const wchar_t unit : host) {
        if (unit == L'.' && index + 1 < numbers.size()) {
            ++index;
            continue;
        }
        const int number = numbers[index] * 10 + (unit - L'0');
        if (!IsAsciiDigit(unit) || number > UINT8_MAX)
            return std::nullopt;
        numbers[index] = static_cast<uint8_t>(number);
    }
    return index + 1 == numbers.size() ? std::optional(numbers) : std::nullopt;
}

void URLTokenizer::AddUrlTokens(const CrackedUrl& url)
{
    const PathParts path = SplitPath(url.path);
    AddToken(kScheme, url.scheme);
    if (url.hasCredentials)
        AddToken(kHasCredentials);
    AddToken(kPort, Decimal(url.port));
    AddFileNameWords(path.name);
    AddToken(kExtension, path.extension);
    AddHostTokens(url.host);
    AddPathTokens(path.directory);
    if (!url.query.empty())
        AddQueryTokens(url.query);
}

// A count up to `most` stands for itself; all higher ones share the value `more`.
void URLTokenizer::AddCount(std::wstring_view code, size_t count, size_t most, std::wstring_view more)
{
    AddToken(code, count <= most ? Decimal(count) : more);
}

void URLTokenizer::AddWordTokens(std::wstring_view source, std::wstring_view prefix)
{
    constexpr std::array<size_t, 5> kLengthBounds{50, 40, 35, 30, 20};
    const auto passed = std::ranges::find_if(kLengthBounds, [&](size_t bound) { return source.size() > bound; });
    if (passed != kLengthBounds.end())
        AddToken(kLongerThan, Decimal(*passed));

    std::wstring text = StringUtilities::ToLower(source);
    for (const std::wstring& word : m_knownWords) {
        if (word.empty() || text.find(word) == kNowhere)
            continue;
        text = StringUtilities::ReplaceAll(text, word, L" ");
        AddToken(prefix, word);
        AddToken(kKnownWord, word);
    }

    TokenSplitter splitter(text);
    while (const auto piece = splitter.Next())
        AddToken(prefix, *piece);
}

void URLTokenizer::AddWordsOfPieces(std::wstring_view text, std::wstring_view prefix)
{
    TokenSplitter splitter(text);
    while (const auto piece = splitter.Next())
        AddWordTokens(*piece, prefix);
}

void URLTokenizer::AddFileNameWords(std::wstring_view name)
{
    AddWordsOfPieces(name, kFileNameWord);
}

void URLTokenizer::AddHostTokens(std::wstring_view host)
{
    if (const auto address = ParseIPv4Host(host)) {
        AddToken(kHostIsAddress);
        AddToken(kNetwork, Decimal(int{(*address)[0]}) + L'.' + Decimal(int{(*address)[1]}));
        return;
    }

    AddCharacterTokens(host);
    AddToken(kHostIsName);
    const size_t hyphens = CountOf(L'-', host);
    AddCount(kHostHyphens, hyphens, kMostHostHyphens,
             hyphens <= kMostSomeHostHyphens ? kSomeHostHyphens : kManyHostHyphens);
    AddToken(kHostDots, Decimal(CountOf(L'.', host)));
    AddHostNameTokens(host);
}

void URLTokenizer::AddCharacterTokens(std::wstring_view host)
{
    for (const wchar_t unit : host) {
        if (IsAsciiLetter(unit) || IsAsciiDigit(unit))
            AddToken(kHostCharacter, {&unit, 1});
        else
            AddToken(kHostCharacter, fmt::format(L"%{:x}", static_cast<unsigned>(unit)));
    }
    AddCount(kHostDigits, std::ranges::count_if(host, IsAsciiDigit), kMostHostDigits, kManyHostDigits);
}

void URLTokenizer::AddHostNameTokens(std::wstring_view host)
{
    size_t suffix = host.rfind(L'.');
    if (suffix == kNowhere || suffix == 0) {
        AddHyphenWords(host);
        return;
    }

    constexpr std::wstring_view kCommercial = L".co";
    if (host.substr(0, suffix).ends_with(kCommercial))
        suffix -= kCommercial.size();
    AddToken(kTopLevel, host.substr(suffix + 1));

    const std::wstring_view head = host.substr(0, suffix);
    const size_t dot = head.rfind(L'.');
    if (dot == kNowhere) {
        AddHyphenWords(head);
        return;
    }
    AddHyphenWords(head.substr(dot + 1));
    AddLabelWords(head.substr(0, dot));
}

void URLTokenizer::AddHyphenWords(std::wstring_view label)
{
    ForEachPart(label, L'-', [&](std::wstring_view part) { AddWordTokens(part, kSiteWord); });
}

void URLTokenizer::AddLabelWords(std::wstring_view labels)
{
    AddWordsOfPieces(labels, kSubdomainWord);
}

void URLTokenizer::AddPathTokens(std::wstring_view directory)
{
    constexpr size_t kLongestMeasured = 200;
    constexpr size_t kLengthStep = 20;

    AddWordsOfPieces(directory, kDirectoryWord);
    AddTrailingDigits(directory);
    AddCount(kSlashes, CountOf(L'/', directory), kMostSlashes, kManySlashes);
    if (directory.find(L"/.") != kNowhere)
        AddToken(kHiddenDirectory);
    if (directory.size() <= kLongestMeasured)
        AddToken(kDirectoryLength, Decimal(directory.size() / kLengthStep));
    else
        AddToken(kLongDirectory);
    AddCount(kTildes, CountOf(L'~', directory), kMostTildes, kManyTildes);
    AddCount(kDirectoryDots, CountOf(L'.', directory), kMostDirectoryDots, kManyDirectoryDots);
}

// ASCII digits separate pieces, so this sees only the digits of other scripts.
void URLTokenizer::AddTrailingDigits(std::wstring_view directory)
{
    constexpr size_t kLongestPiece = 8;
    std::wstring_view last;
    TokenSplitter splitter(directory);
    while (const auto piece = splitter.Next())
        last = *piece;

    const auto digits = std::find_if_not(last.rbegin(), last.rend(), IsDecimalDigit) - last.rbegin();
    if (last.size() <= kLongestPiece && digits > 0)
        AddToken(kTrailingDigits, Decimal(digits));
}

void URLTokenizer::AddQueryTokens(std::wstring_view query)
{
    ForEachPart(query, L'&', [&](std::wstring_view parameter) { AddParameterTokens(parameter); });
    AddToken(kParameters, Decimal(CountOf(L'&', query) + 1));
}

void URLTokenizer::AddParameterTokens(std::wstring_view parameter)
{
    const auto squeezed = [](std::wstring_view part) {
        std::wstring text(part);
        std::erase_if(text, [](wchar_t unit) { return unit == L'=' || unit == L' ' || unit == L':'; });
        return text;
    };

    const size_t equals = parameter.find(L'=');
    AddWordTokens(squeezed(parameter.substr(0, equals)), kNameWord);
    if (equals != kNowhere)
        AddWordTokens(squeezed(parameter.substr(equals + 1)), kValueWord);
}

} // namespace hexpane
