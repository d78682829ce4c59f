#include "base/platform/CharacterType.h"

#include <windows.h>

namespace hexpane {

CharacterType GetCharacterType(wchar_t unit)
{
    WORD type = 0;
    if (!GetStringTypeW(CT_CTYPE1, &unit, 1, &type))
        return {};
    return {.letter = (type & (C1_ALPHA | C1_UPPER | C1_LOWER)) != 0,
            .digit = (type & C1_DIGIT) != 0,
            .space = (type & C1_SPACE) != 0,
            .control = (type & C1_CNTRL) != 0};
}

} // namespace hexpane
