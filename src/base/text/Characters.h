#pragma once

#include "base/platform/CharacterType.h"

namespace hexpane {

inline constexpr wchar_t kEllipsis = 0x2026;

constexpr bool IsAscii(wchar_t unit)
{
    return unit < 0x80;
}

constexpr bool IsAsciiDigit(wchar_t unit)
{
    return unit >= L'0' && unit <= L'9';
}

constexpr bool IsAsciiLetter(wchar_t unit)
{
    return (unit >= L'a' && unit <= L'z') || (unit >= L'A' && unit <= L'Z');
}

// The engine knows no other case mapping than these two: stored keys depend on that.
constexpr wchar_t AsciiToLower(wchar_t unit)
{
    return unit >= L'A' && unit <= L'Z' ? static_cast<wchar_t>(unit + (L'a' - L'A')) : unit;
}

constexpr wchar_t AsciiToUpper(wchar_t unit)
{
    return unit >= L'a' && unit <= L'z' ? static_cast<wchar_t>(unit - (L'a' - L'A')) : unit;
}

// 0 to 15 for a hexadecimal digit of either case, else -1.
constexpr int HexDigitValue(wchar_t unit)
{
    if (IsAsciiDigit(unit))
        return unit - L'0';
    const wchar_t lower = AsciiToLower(unit);
    return lower >= L'a' && lower <= L'f' ? lower - L'a' + 10 : -1;
}

// These answer as iswspace, iswcntrl, iswdigit, iswalpha and iswalnum do on Windows, for every script.
inline bool IsWhitespace(wchar_t unit)
{
    return IsAscii(unit) ? unit == L' ' || (unit >= L'\t' && unit <= L'\r') : GetCharacterType(unit).space;
}

inline bool IsControlCharacter(wchar_t unit)
{
    return IsAscii(unit) ? unit < L' ' || unit > L'~' : GetCharacterType(unit).control;
}

inline bool IsDecimalDigit(wchar_t unit)
{
    return IsAscii(unit) ? IsAsciiDigit(unit) : GetCharacterType(unit).digit;
}

inline bool IsLetter(wchar_t unit)
{
    return IsAscii(unit) ? IsAsciiLetter(unit) : GetCharacterType(unit).letter;
}

inline bool IsAlphanumeric(wchar_t unit)
{
    if (IsAscii(unit))
        return IsAsciiLetter(unit) || IsAsciiDigit(unit);
    const CharacterType type = GetCharacterType(unit);
    return type.letter || type.digit;
}

} // namespace hexpane
