#pragma once

#include "base/platform/CharacterType.h"

namespace hexpane {

inline constexpr wchar_t kEllipsis = 0x2026;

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
