#pragma once

namespace hexpane {

struct CharacterType {
    bool letter;
    bool digit;
    bool space;
    bool control;
};

// What Windows makes of a UTF-16 unit. base/text/Characters.h answers for ASCII without asking.
CharacterType GetCharacterType(wchar_t unit);

} // namespace hexpane
