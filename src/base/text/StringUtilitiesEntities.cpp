#include "base/diagnostics/Guard.h"
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"

#include <algorithm>
#include <optional>

namespace hexpane::StringUtilities {
namespace {

constexpr int32_t kLargestUnit = 0xFFFF;

struct Reference {
    size_t length;
    wchar_t unit;
};

struct NumericReference {
    size_t digits;
    int32_t value;

    Reference Decoded() const { return {digits + std::size(L"&#;") - 1, static_cast<wchar_t>(value & kLargestUnit)}; }
};

// "&#", any number of digits and ";" at the start of the text.
std::optional<NumericReference> ReadNumericReference(std::wstring_view text)
{
    if (!text.starts_with(L"&#"))
        return std::nullopt;
    text.remove_prefix(2);
    const auto digits = static_cast<size_t>(CountLeadingDigits(text));
    if (!text.substr(digits).starts_with(L';'))
        return std::nullopt;
    return NumericReference{digits, ToInt(text)};
}

std::optional<Reference> ReadHtmlReference(std::wstring_view text, size_t leastDigits)
{
    constexpr std::wstring_view kAmpersand = L"&amp;";
    constexpr size_t kMostDigits = 5;
    constexpr size_t kLeastRemaining = 7;
    if (text.starts_with(kAmpersand))
        return Reference{kAmpersand.size(), L'&'};

    const auto number = text.size() >= kLeastRemaining ? ReadNumericReference(text) : std::nullopt;
    if (!number || number->digits < leastDigits || number->digits > kMostDigits)
        return std::nullopt;
    return number->Decoded();
}

// Decodes in place and in one pass. `read` is shown the text from each "&" on, with the position that the "&" has in
// the result. A decoded unit takes the place of its reference's last unit, so an "&" is shown again like any other.
template <class Read>
void DecodeReferences(std::wstring& text, Read read)
{
    size_t kept = 0;
    for (size_t at = 0; at < text.size();) {
        const auto reference = text[at] == L'&' ? read(std::wstring_view(text).substr(at), kept) : std::nullopt;
        if (reference) {
            at += reference->length - 1;
            text[at] = reference->unit;
        } else {
            text[kept++] = text[at++];
        }
    }
    text.resize(kept);
}

} // namespace

std::wstring DecodeHtmlEntities(std::string_view utf8)
{
    // Each decoding moves a mark on by one, and each "&" that stays moves it behind that "&". What lies before the mark
    // is final, which limits how often one "&" can be decoded again.
    std::wstring text = Utf8ToWide(utf8);
    size_t mark = 0;
    DecodeReferences(text, [&](std::wstring_view rest, size_t position) {
        const auto reference = position >= mark ? ReadHtmlReference(rest, 2) : std::nullopt;
        mark = reference ? mark + 1 : position + 1;
        return reference;
    });
    return text;
}

std::wstring DecodeNumericEntities(std::wstring_view text)
{
    constexpr size_t kLeastRemaining = 5;
    std::wstring result;
    Guarded([&] {
        std::optional<std::wstring> unescaped = UnescapeUrl(text);
        result = unescaped ? std::move(*unescaped) : std::wstring(text);
        DecodeReferences(result, [](std::wstring_view rest, size_t) -> std::optional<Reference> {
            const auto number = rest.size() >= kLeastRemaining ? ReadNumericReference(rest) : std::nullopt;
            if (!number || number->value < 1 || number->value > kLargestUnit)
                return std::nullopt;
            return number->Decoded();
        });
    });
    return result;
}

std::wstring DecodeNumericEntities(std::string_view utf8)
{
    return DecodeNumericEntities(Utf8ToWide(utf8));
}

size_t DecodeEntity(std::string_view text, wchar_t& unit)
{
    constexpr size_t kLongestReference = 8;
    wchar_t start[kLongestReference]{};
    const size_t length = std::min(text.size(), kLongestReference);
    std::transform(text.begin(), text.begin() + length, start,
                   [](char byte) { return static_cast<uint16_t>(static_cast<signed char>(byte)); });

    const Reference reference =
        ReadHtmlReference({start, length}, 4).value_or(Reference{std::min<size_t>(length, 1), start[0]});
    unit = reference.unit;
    return reference.length;
}

bool DecodeEntitiesToWide(NullableNarrowText text, std::wstring& wide)
{
    wide.clear();
    for (std::string_view rest = text.substr(0, text.find('\0')); !rest.empty();) {
        wchar_t unit = 0;
        rest.remove_prefix(DecodeEntity(rest, unit));
        wide += unit;
    }
    return !wide.empty();
}

wchar_t HexPairToChar(const wchar_t*& position)
{
    int byte = 0;
    for (int i = 0; i < 2 && position[0] && position[1]; ++i) {
        if (const int digit = HexDigitValue(*++position); digit >= 0)
            byte = byte * 16 + digit;
    }
    return static_cast<wchar_t>(byte);
}

} // namespace hexpane::StringUtilities
