#include "base/url/HostReading.h"

#include "base/platform/CharacterType.h"
#include "base/platform/Internet.h"
#include "base/url/UrlReading.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace hexpane {
namespace {

constexpr size_t kNotFound = std::wstring_view::npos;
constexpr char32_t kLastAscii = 0x7F;

// What a host cannot hold: the controls, DEL, the blank and these signs. A browser refuses a host that decodes to any
// of them, so their escapes are better kept as they are written than read as the end of the host.
bool IsForbiddenInHost(char32_t point)
{
    constexpr std::wstring_view kForbidden = L" #%/:<>?@[\\]^|";
    if (point > kLastAscii)
        return false;
    return point < L' ' || point == kLastAscii || kForbidden.find(static_cast<wchar_t>(point)) != kNotFound;
}

// Whether a character decoded behind the text would make an escape of a "%" that was none: "%4%31" is not "%41",
// which a second reading would take for "A".
bool CompletesEscape(std::wstring_view decoded, char32_t point)
{
    if (point > kLastAscii || HexDigitValue(static_cast<wchar_t>(point)) < 0)
        return false;
    return decoded.ends_with(L'%') ||
           (decoded.size() >= 2 && decoded[decoded.size() - 2] == L'%' && HexDigitValue(decoded.back()) >= 0);
}

// Each character of the escapes decoded on its own: "%41%C3%2F" is "A%C3%2F". A "%" that begins nothing is a unit like
// any other.
std::wstring DecodeEscapes(std::wstring_view written)
{
    std::wstring host;
    host.reserve(written.size());
    for (size_t at = 0; at < written.size();) {
        const std::optional<EscapedCharacter> escaped =
            written[at] == L'%' ? ReadEscapedCharacter(written, at) : std::nullopt;
        if (!escaped || IsForbiddenInHost(escaped->point) || CompletesEscape(host, escaped->point)) {
            host += written[at++];
            continue;
        }
        AppendCodePoint(host, escaped->point);
        at += escaped->escapes * kEscapeLength;
    }
    return host;
}

// The last label, without one dot behind it. The browser takes a host for an address only when this is a number,
// which is any run of decimal digits (even "09") or "0x" with hexadecimal digits, none too.
bool EndsInNumber(std::wstring_view host)
{
    if (host.ends_with(L'.'))
        host.remove_suffix(1);
    std::wstring_view last = host.substr(host.rfind(L'.') + 1);
    if (!last.empty() && std::ranges::all_of(last, IsAsciiDigit))
        return true;
    if (!last.starts_with(L"0x") && !last.starts_with(L"0X"))
        return false;
    last.remove_prefix(2);
    return std::ranges::all_of(last, [](wchar_t unit) { return HexDigitValue(unit) >= 0; });
}

// Greater than any part that could be valid. A part stops growing there, so that a page's long run of digits neither
// overflows nor costs more than one look at each.
constexpr uint64_t kBeyondAnyPart = uint64_t{1} << 32;

// One part of an address: hexadecimal behind "0x", octal behind another "0", else decimal.
std::optional<uint64_t> ReadAddressPart(std::wstring_view part)
{
    constexpr uint64_t kHexadecimal = 16;
    constexpr uint64_t kOctal = 8;
    constexpr uint64_t kDecimal = 10;
    if (part.empty())
        return std::nullopt;
    uint64_t radix = kDecimal;
    if (part.starts_with(L"0x") || part.starts_with(L"0X")) {
        radix = kHexadecimal;
        part.remove_prefix(2);
    } else if (part.size() > 1 && part.front() == L'0') {
        radix = kOctal;
        part.remove_prefix(1);
    }

    uint64_t value = 0;
    for (const wchar_t unit : part) {
        const int digit = HexDigitValue(unit);
        if (digit < 0 || static_cast<uint64_t>(digit) >= radix)
            return std::nullopt;
        value = std::min(value * radix + static_cast<uint64_t>(digit), kBeyondAnyPart);
    }
    return value;
}

// One to four parts, of which the last fills the bytes that the others leave: "127.1" is 127.0.0.1.
std::optional<uint32_t> ReadAddress(std::wstring_view host)
{
    constexpr size_t kMostParts = 4;
    constexpr uint64_t kLargestByte = 255;
    constexpr int kByteBits = 8;

    if (host.ends_with(L'.'))
        host.remove_suffix(1);
    std::array<uint64_t, kMostParts> parts{};
    size_t count = 0;
    for (;;) {
        if (count == kMostParts)
            return std::nullopt;
        const size_t dot = host.find(L'.');
        const std::optional<uint64_t> part = ReadAddressPart(host.substr(0, dot));
        if (!part)
            return std::nullopt;
        parts[count++] = *part;
        if (dot == kNotFound)
            break;
        host.remove_prefix(dot + 1);
    }

    const uint64_t last = parts[count - 1];
    if (last >= uint64_t{1} << (kByteBits * (kMostParts + 1 - count)))
        return std::nullopt;
    uint64_t address = last;
    for (size_t i = 0; i + 1 < count; ++i) {
        if (parts[i] > kLargestByte)
            return std::nullopt;
        address |= parts[i] << (kByteBits * (kMostParts - 1 - i));
    }
    return static_cast<uint32_t>(address);
}

std::wstring DottedAddress(uint32_t address)
{
    constexpr uint32_t kByteMask = 0xFF;
    std::wstring text;
    for (const int shift : {24, 16, 8, 0}) {
        if (!text.empty())
            text += L'.';
        text += std::to_wstring(address >> shift & kByteMask);
    }
    return text;
}

} // namespace

std::wstring ReadHost(std::wstring_view written)
{
    if (written.starts_with(L'['))
        return std::wstring(written);

    std::wstring host = DecodeEscapes(written);
    std::ranges::transform(host, host.begin(), AsciiToLower);
    // The conversion maps "\uFF0F" to "/", and "\u2100" to "a/c": a host that it gives such a character is refused
    // by the browser, and would end early for whoever puts it back in a URL. Not every platform's answer is in lower
    // case.
    if (!std::ranges::all_of(host, IsAscii)) {
        std::optional<std::wstring> ascii = HostToAscii(host);
        if (ascii && std::ranges::none_of(*ascii, IsForbiddenInHost)) {
            host = std::move(*ascii);
            std::ranges::transform(host, host.begin(), AsciiToLower);
        }
    }
    if (EndsInNumber(host)) {
        if (const std::optional<uint32_t> address = ReadAddress(host))
            return DottedAddress(*address);
    }
    return host;
}

bool IsHostTheBrowserGoesTo(std::wstring_view host)
{
    if (host.empty() || host.starts_with(L'['))
        return !host.empty();
    // Of what no host holds, the browser takes a blank, and keeps it as the escape "%20".
    for (size_t at = 0; at < host.size(); ++at) {
        const wchar_t unit = host[at];
        const bool blank = unit == L' ' || (unit == L'%' && host.substr(at + 1, 2) == L"20");
        if (!IsAscii(unit) || (IsForbiddenInHost(unit) && !blank))
            return false;
    }
    return !EndsInNumber(host) || (ReadAddress(host) && DottedAddress(*ReadAddress(host)) == host);
}

} // namespace hexpane
