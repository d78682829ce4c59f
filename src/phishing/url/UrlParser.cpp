#include "phishing/url/UrlParser.h"

#include "base/diagnostics/ExecutionTimeTrace.h"
#include "base/diagnostics/Guard.h"
#include "base/platform/Internet.h"
#include "base/text/StringUtilities.h"
#include "base/url/UrlPasswords.h"
#include "phishing/url/DecodedUrl.h"
#include "phishing/url/ProxyUrlParser.h"

#include <algorithm>
#include <iterator>

namespace hexpane {
namespace {

constexpr size_t kNotFound = std::wstring_view::npos;

// Cuts the last label that is not empty from the host; empty when none is left.
std::wstring_view TakeLastLabel(std::wstring_view& host)
{
    while (host.ends_with(L'.'))
        host.remove_suffix(1);
    const std::wstring_view label = host.substr(host.rfind(L'.') + 1);
    host.remove_suffix(label.size());
    return label;
}

// Behind a leading zero comes "x" and hexadecimal digits, or any one unit and octal digits.
bool IsAddressPart(std::wstring_view part)
{
    if (!part.starts_with(L'0'))
        return !part.empty() && std::ranges::all_of(part, IsAsciiDigit);
    return part.find_first_not_of(part.starts_with(L"0x") ? L"0123456789abcdef" : L"01234567", 2) == kNotFound;
}

bool HasDefaultPort(const UrlComponents& url)
{
    const bool counts = url.scheme == UrlScheme::Http || url.scheme == UrlScheme::Https || url.scheme == UrlScheme::Ftp;
    return counts && url.port == DefaultPort(url.scheme);
}

} // namespace

UrlParser::UrlParser()
{
    LoadIdnToAscii();
}

void UrlParser::LoadIdnToAscii()
{
    LoadHostToAscii();
}

bool UrlParser::parse(NullableText url)
{
    const CExecutionTimeTrace timing(L"UrlParser::parse with no proxy checking");

    // The text may be a part of what was parsed before, so those buffers are kept until the end.
    const auto previous = std::pair(m_buffer, m_urlData.m_targetBuffer);
    if (m_buffer)
        *this = UrlParser();

    if (!Guarded(false, [&] { return Decode(url); }))
        return false;
    FillRecord();
    return true;
}

bool UrlParser::parseWithProxyPatterns(NullableText url, const ProxyPatternMgr& patterns)
{
    const CExecutionTimeTrace timing(L"UrlParser::parse with ProxyPatternMgr");
    // The received text may be a part of what was parsed before, and the proxy's query is read from it.
    const auto previous = std::pair(m_buffer, m_urlData.m_targetBuffer);
    return parse(url) && Guarded([&] {
               ProxyUrlParser proxy;
               if (!proxy.parse(m_url, url, patterns))
                   return;
               SetTarget(proxy.GetTargetURL());
               m_targetInQuery = proxy.TargetInQuery();
               m_targetPasswords = proxy.TargetPasswords();
               std::vector<TextRange> passwords = FindUrlPasswords(m_url, UrlText::IsOneUrl);
               std::ranges::copy(TargetPasswordsInUrl(url), std::back_inserter(passwords));
               KeepPasswords(std::move(passwords));
           });
}

bool UrlParser::parseProxyTarget(const UrlData& proxied, const ProxyPatternMgr* patterns)
{
    // The target may lie in this parser's record, whose buffers the parse keeps until it is done.
    const std::wstring_view target = proxied.m_targetUrl;
    if (!(patterns ? parseWithProxyPatterns(target, *patterns) : parse(target)))
        return false;
    return Guarded([&] {
        std::vector<TextRange> passwords = FindCarriedUrlPasswords(m_url, {0, m_url.size()}, CarriedUrl::EitherWay);
        if (m_urlData.m_passwords)
            std::ranges::copy(*m_urlData.m_passwords, std::back_inserter(passwords));
        KeepPasswords(std::move(passwords));
    });
}

std::wstring UrlParser::ShownReceivedUrl(std::wstring_view url, const ProxyPatternMgr& patterns)
{
    std::vector<TextRange> passwords = FindUrlPasswords(url, UrlText::IsOneUrl);
    UrlParser parser;
    if (!parser.parseWithProxyPatterns(url, patterns) || !parser.m_urlData.m_isProxied)
        return WithoutRanges(url, passwords);

    if (parser.m_targetInQuery) {
        std::ranges::copy(parser.m_targetPasswords, std::back_inserter(passwords));
        return WithoutRanges(url, passwords);
    }
    // Read from the decoded path. Where it cannot be placed in the received text, the URL is shown as it was read.
    const DecodedPlaces places(url, parser.m_url, parser.m_path.size() + parser.m_extraInfo.size());
    for (const TextRange& range : parser.m_targetPasswords) {
        const std::optional<size_t> begin = places.Received(range.begin);
        const std::optional<size_t> end = places.Received(range.end);
        if (!begin || !end)
            return parser.m_urlData.ShownUrl();
        passwords.push_back({*begin, *end});
    }
    return WithoutRanges(url, passwords);
}

// The passwords that the proxy reads in the target, as places of m_url. A value of the query is decoded there as a
// part of the whole URL. Where it cannot be placed, the whole extra info is taken for it, and none of it is shown.
std::vector<TextRange> UrlParser::TargetPasswordsInUrl(std::wstring_view received) const
{
    if (!m_targetInQuery || m_targetPasswords.empty())
        return m_targetPasswords;

    const std::wstring_view target = m_urlData.m_targetUrl;
    const size_t extraInfo = m_url.size() - std::min(m_extraInfo.size(), m_url.size());
    const DecodedPlaces places(received, m_url, m_path.size() + m_extraInfo.size());
    const std::optional<size_t> begin = places.Decoded(m_targetInQuery->begin);
    const std::optional<size_t> end = places.Decoded(m_targetInQuery->end);
    std::optional<TextRange> value;
    if (begin && end && *begin <= *end)
        value = TextRange{*begin, *end};
    else if (const size_t found = m_url.find(target, extraInfo); found != kNotFound)
        value = TextRange{found, found + target.size()};
    if (!value)
        return {{extraInfo, m_url.size()}};

    // There it stands decoded, or as it was received when the rest of the URL would not decode.
    const std::wstring_view inUrl = m_url.substr(value->begin, value->size());
    if (inUrl == target)
        return FindCarriedUrlPasswords(m_url, *value, CarriedUrl::EitherWay);
    if (inUrl == received.substr(m_targetInQuery->begin, m_targetInQuery->size())) {
        std::vector<TextRange> moved;
        for (const TextRange& range : m_targetPasswords)
            moved.push_back({range.begin - m_targetInQuery->begin + value->begin,
                             range.end - m_targetInQuery->begin + value->begin});
        return moved;
    }
    return FindCarriedUrlPasswords(m_url, *value, CarriedUrl::AsQueryValue);
}

bool UrlParser::Decode(std::wstring_view url)
{
    const CExecutionTimeTrace timing(L"UrlParser::Decode");
    if (url.size() > kMaxUrlLength) {
        StoreParts(url, {});
        return false;
    }

    const DecodedUrl decoded(url);
    StoreParts(decoded.Text(), decoded.Components());
    m_isIPv6 = m_host.size() > 2 && m_host.starts_with(L'[') && m_host.ends_with(L']');
    if (m_isIPv6)
        return false;

    ParseHostName();
    ParsePath();
    SetNormalizedURL();
    return true;
}

// Makes the buffer, with room for all that the later steps store as well.
void UrlParser::StoreParts(std::wstring_view url, const UrlComponents& components)
{
    const auto& [scheme, user, password, host, path, extraInfo, schemeNumber, port] = components;
    const size_t forParts =
        url.size() + scheme.size() + user.size() + password.size() + host.size() + path.size() + extraInfo.size();
    const size_t forDomain = host.size();
    const size_t forNormalizedUrl = scheme.size() + host.size() + path.size() + std::size(L"://:65535");
    const size_t room = forParts + forDomain + forNormalizedUrl;
    m_buffer = std::make_shared_for_overwrite<wchar_t[]>(2 * room);
    m_room = {m_buffer.get(), room};

    m_url = Store({url});
    m_scheme = Store({scheme});
    m_user = Store({user});
    m_password = Store({password});
    m_host = Store({host});
    m_path = Store({path});
    m_extraInfo = Store({extraInfo});
    m_port = port;
    m_isDefaultPort = HasDefaultPort(components);
}

std::wstring_view UrlParser::Store(std::initializer_list<std::wstring_view> pieces)
{
    const wchar_t* const start = m_room.data();
    for (const std::wstring_view piece : pieces) {
        std::ranges::copy(piece, m_room.data());
        m_room = m_room.subspan(piece.size());
    }
    return {start, m_room.data()};
}

bool UrlParser::IsIPAddress(std::wstring_view host)
{
    const CExecutionTimeTrace timing(L"UrlParser::IsIPAddress");
    constexpr int kMaxParts = 4;
    for (int part = 0; part < kMaxParts; ++part) {
        if (host.empty())
            return true;
        const size_t dot = host.find(L'.');
        if (!IsAddressPart(host.substr(0, dot)))
            return false;
        if (dot == kNotFound)
            return true;
        host.remove_prefix(dot + 1);
    }
    return false;
}

void UrlParser::ParseHostName()
{
    const CExecutionTimeTrace timing(L"UrlParser::ParseHostName");
    m_isIPAddress = IsIPAddress(m_host);
    if (m_isIPAddress)
        return;
    if (m_host.ends_with(L'.'))
        m_host.remove_suffix(1);

    std::wstring_view rest = m_host;
    const std::wstring_view last = TakeLastLabel(rest);
    const std::wstring_view second = TakeLastLabel(rest);
    const std::wstring_view third = TakeLastLabel(rest);
    m_isSingleLabel = second.empty();
    m_isBadHost = !m_isSingleLabel && m_host.find(L'/') != kNotFound;
    if (m_isSingleLabel || m_isBadHost)
        return;

    // A short second label is taken for a registry's, as "co" in example.co.uk.
    constexpr size_t kLongestRegistryLabel = 3;
    m_domain = Store({second, L".", last});
    m_mainLabel = second.size() > kLongestRegistryLabel || third.empty() || third == L"www" ? second : third;
}

std::vector<std::wstring_view> UrlParser::GetLabels() const
{
    std::vector<std::wstring_view> labels;
    std::wstring_view rest = m_isIPAddress || m_isIPv6 ? L"" : m_host;
    for (std::wstring_view label; !(label = TakeLastLabel(rest)).empty();)
        labels.push_back(label);
    std::ranges::reverse(labels);
    return labels;
}

void UrlParser::ParsePath()
{
    const CExecutionTimeTrace timing(L"UrlParser::ParsePath");
    const size_t slash = m_path.rfind(L'/');
    if (slash == kNotFound)
        return;

    m_directory = m_path.substr(0, slash + 1);
    m_file = m_path.substr(slash + 1);
    if (const size_t dot = m_file.rfind(L'.'); dot != kNotFound)
        m_extension = m_file.substr(dot + 1);
}

void UrlParser::SetNormalizedURL()
{
    const CExecutionTimeTrace timing(L"UrlParser::SetNormalizedURL");
    constexpr std::wstring_view kWww = L"www.";
    const std::wstring_view host = m_host.substr(m_host.starts_with(kWww) ? kWww.size() : 0);
    const std::wstring port = m_isDefaultPort ? std::wstring() : L":" + StringUtilities::IntToString(m_port);
    const std::wstring_view path = m_path.substr(0, m_path.size() - m_path.ends_with(L'/'));
    m_normalizedUrl = Store({m_scheme, L"://", host, port, path});
}

// One pass lower-cases the whole buffer, and each part then finds its copy at a fixed distance.
void UrlParser::FillRecord()
{
    const size_t used = m_room.data() - m_buffer.get();
    std::ranges::transform(std::span(m_buffer.get(), used), m_room.data(), AsciiToLower);
    const auto lower = [&](std::wstring_view part) {
        return part.empty() ? part : std::wstring_view(part.data() + used, part.size());
    };

    static_cast<UrlParts&>(m_urlData) = *this;
    m_urlData.m_urlLower = lower(m_url);
    m_urlData.m_schemeLower = lower(m_scheme);
    m_urlData.m_hostLower = lower(m_host);
    m_urlData.m_normalizedUrlLower = lower(m_normalizedUrl);
    m_urlData.m_domainLower = lower(m_domain);
    m_urlData.m_mainLabelLower = lower(m_mainLabel);
    m_urlData.m_userLower = lower(m_user);
    m_urlData.m_passwordLower = lower(m_password);
    m_urlData.m_pathLower = lower(m_path);
    m_urlData.m_directoryLower = lower(m_directory);
    m_urlData.m_fileLower = lower(m_file);
    m_urlData.m_extensionLower = lower(m_extension);
    m_urlData.m_extraInfoLower = lower(m_extraInfo);
}

void UrlParser::KeepPasswords(std::vector<TextRange> passwords)
{
    m_urlData.m_passwords = std::make_shared<const std::vector<TextRange>>(std::move(passwords));
}

void UrlParser::SetTarget(std::wstring_view target)
{
    m_urlData.m_targetBuffer = std::make_shared_for_overwrite<wchar_t[]>(2 * target.size());
    wchar_t* const received = m_urlData.m_targetBuffer.get();
    wchar_t* const lower = std::ranges::copy(target, received).out;
    std::ranges::transform(target, lower, AsciiToLower);

    m_urlData.m_targetUrl = {received, target.size()};
    m_urlData.m_targetUrlLower = {lower, target.size()};
    m_urlData.m_isProxied = true;
}

} // namespace hexpane
