/*
 * Decodes arbitrary bytes as an INI file, then looks up one section, both by copying into small
 * buffers and by finding the value directly.
 */
#include "base/text/IniReader.h"
#include "fuzz/FuzzInput.h"

using namespace hexpane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<std::wstring> text = DecodeIniFile({reinterpret_cast<const char*>(data), size});

    // A room of 1 fits only the terminator, 3 cuts "default" to at most two characters, and 40
    // holds it whole. The text is passed on even when decoding gave none.
    for (const size_t room : {1, 2, 3, 40}) {
        for (const wchar_t* key : {L"silo", static_cast<const wchar_t*>(nullptr)}) {
            std::vector<wchar_t> buffer(room, L'?');
            const size_t length = CopyIniValue(text, L"isolation", key, L"default", buffer);
            fuzz::Require(length < room && buffer[length] == L'\0');
        }
    }

    // A value that is found is trimmed, and its section has entries.
    if (const auto value = text ? FindIniValue(*text, L"isolation", L"silo") : std::nullopt) {
        fuzz::Require(!value->starts_with(L' ') && !value->ends_with(L' ') && value->find(L'\r') == value->npos);
        fuzz::Require(!ListIniNames(*text, L"isolation").empty());
    }
    return 0;
}
