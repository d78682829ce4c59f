#pragma once

namespace hexpane {

struct CharacterType {
    bool letter;
    bool digit;
    bool space;
    bool control;
};

// What Windows makes of a UTF-16 unit. base/text/Characters.h asks it only beyond ASCII.
CharacterType GetCharacterType(wchar_t unit);

// ASCII needs no asking. These stand this low so that every layer, the redaction of traces among them, has them.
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

} // namespace hexpane
