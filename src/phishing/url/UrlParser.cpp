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
#include <utility>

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
    return Parse(url, nullptr, false);
}

bool UrlParser::parseWithProxyPatterns(NullableText url, const ProxyPatternMgr& patterns)
{
    const CExecutionTimeTrace timing(L"UrlParser::parse with ProxyPatternMgr");
    return Parse(url, &patterns, false);
}

bool UrlParser::parseProxyTarget(const UrlData& proxied, const ProxyPatternMgr* patterns)
{
    return Parse(proxied.m_targetUrl, patterns, true);
}

std::wstring UrlParser::ShownReceivedUrl(std::wstring_view url, const ProxyPatternMgr& patterns)
{
    UrlParser parser;
    const bool parsed = parser.parseWithProxyPatterns(url, patterns);
    if (parser.m_urlData.m_showsNothing)
        return {};
    if (!parsed)
        return UrlWithoutPassword(url);
    return parser.m_urlData.m_shown ? parser.m_shownReceived : std::wstring(url);
}

bool UrlParser::Parse(std::wstring_view url, const ProxyPatternMgr* patterns, bool isTarget)
{
    // The text may be a part of what was parsed before, so those buffers are kept until the end.
    const auto previous = std::pair(m_buffer, m_urlData.m_targetBuffer);
    if (m_buffer)
        *this = UrlParser();

    if (!Guarded(false, [&] { return Decode(url); }))
        return false;
    FillRecord();

    // Until the shown record is made, nothing of the URL may be shown.
    m_urlData.m_showsNothing = true;
    return Guarded(false, [&] {
        std::vector<TextRange> passwords = FindUrlPasswords(url, UrlText::IsOneUrl);
        if (isTarget)
            std::ranges::copy(ProxyTargetPasswords(MappedText(url)), std::back_inserter(passwords));
        if (patterns)
            ReadProxy(url, *patterns, passwords);
        if (!passwords.empty()) {
            // What the cuts leave is read again, by the URL's own rule.
            bool first = true;
            passwords = FindUntilNoneIsLeft(url, [&](std::wstring_view left) {
                return std::exchange(first, false) ? passwords : FindUrlPasswords(left, UrlText::IsOneUrl);
            });
        }
        KeepShown(url, passwords);
        m_urlData.m_showsNothing = false;
        return true;
    });
}

// The target, and where the proxy reads passwords in it, as places of the received text. A target in the path is read
// from the decoded URL; where its place in the received text cannot be told, nothing of the path is shown.
void UrlParser::ReadProxy(std::wstring_view received, const ProxyPatternMgr& patterns,
                          std::vector<TextRange>& passwords)
{
    ProxyUrlParser proxy;
    if (!proxy.parse(m_url, received, patterns))
        return;
    SetTarget(proxy.GetTargetURL());

    std::optional<TextRange> target = proxy.TargetInQuery();
    if (const std::optional<size_t> inPath = proxy.TargetInPath()) {
        if (const std::optional<size_t> place = ReceivedPlace(received, *inPath)) {
            target = TextRange{*place, received.size()};
        } else {
            const std::optional<UrlComponents> parts = SplitUrl(received);
            const size_t tail = parts ? parts->path.size() + parts->extraInfo.size() : received.size();
            passwords.push_back({received.size() - tail, received.size()});
        }
    }
    if (target)
        std::ranges::copy(ProxyTargetPasswords(MappedText(received, *target)), std::back_inserter(passwords));
}

// A place of m_url behind its host as a place of the received text: the port stands as it was written, and the path
// and extra info were decoded as a whole, or not at all.
std::optional<size_t> UrlParser::ReceivedPlace(std::wstring_view received, size_t place) const
{
    const std::optional<UrlComponents> parts = SplitUrl(received);
    const size_t tail = m_path.size() + m_extraInfo.size();
    if (!parts || tail > m_url.size() || place > m_url.size())
        return std::nullopt;
    const size_t receivedTail = received.size() - parts->path.size() - parts->extraInfo.size();
    const size_t urlTail = m_url.size() - tail;
    if (place < urlTail) {
        const size_t before = urlTail - place;
        if (before <= receivedTail && received.substr(receivedTail - before, before) == m_url.substr(place, before))
            return receivedTail - before;
        return std::nullopt;
    }

    const size_t inTail = place - urlTail;
    if (received.substr(receivedTail) == m_url.substr(urlTail))
        return receivedTail + inTail;
    const MappedText decoded = MappedText(received, {receivedTail, received.size()}).Decoded(false);
    if (decoded.size() < inTail || decoded.Units().substr(0, inTail) != m_url.substr(urlTail, inTail))
        return std::nullopt;
    return decoded.Place(inTail);
}

// The shown record is the record of the received text cut, and for a proxy's URL it carries the engine's target cut
// where the URL rule and the proxy read passwords in it.
void UrlParser::KeepShown(std::wstring_view received, std::span<const TextRange> passwords)
{
    const std::wstring_view target = m_urlData.m_targetUrl;
    std::vector<TextRange> inTarget;
    if (m_urlData.m_isProxied) {
        inTarget = FindUntilNoneIsLeft(target, [](std::wstring_view left) {
            std::vector<TextRange> found = FindUrlPasswords(left, UrlText::IsOneUrl);
            std::ranges::copy(ProxyTargetPasswords(MappedText(left)), std::back_inserter(found));
            return found;
        });
    }
    // The engine decodes the credentials, the host and the rest apart, each where it can: so its URL may hold
    // credentials that no decoding of the whole makes ("%2F" kept in a user name, "%3A" and "%40" decoded in the host).
    // Those are cut from the shown URL, which is then parsed again, a few times at most; then nothing of it is shown.
    const bool decodedHoldsOne = passwords.empty() && !FindUrlPasswords(m_url, UrlText::IsOneUrl).empty();
    if (passwords.empty() && inTarget.empty() && !decodedHoldsOne)
        return;

    m_shownReceived = WithoutRanges(received, passwords);
    std::wstring text = m_shownReceived;
    UrlData record;
    for (int reading = 0; reading <= kMostReadings; ++reading) {
        UrlParser shown;
        if (!shown.Decode(text)) {
            record = UrlData();
            break;
        }
        shown.FillRecord();
        if (m_urlData.m_isProxied)
            shown.SetTarget(WithoutRanges(target, inTarget));
        record = shown.m_urlData;
        const std::vector<TextRange> more = FindUrlPasswords(record.m_url, UrlText::IsOneUrl);
        if (more.empty())
            break;
        if (reading == kMostReadings)
            record = UrlData();
        else
            text = WithoutRanges(record.m_url, more);
    }
    m_urlData.m_shown = std::make_shared<const UrlData>(record);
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
