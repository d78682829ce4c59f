#pragma once

#include <string_view>
#include <utility>

namespace hexpane {

enum class InputType { Text, Password, Hidden, Submit, Button, Reset, Checkbox, Radio, Image, File, Other };

// Knows the names in lower case only. An input without a type is a text input.
constexpr InputType ParseInputType(std::wstring_view name)
{
    constexpr std::pair<std::wstring_view, InputType> kTypes[] = {
        {L"", InputType::Text},         {L"text", InputType::Text},         {L"password", InputType::Password},
        {L"hidden", InputType::Hidden}, {L"submit", InputType::Submit},     {L"button", InputType::Button},
        {L"reset", InputType::Reset},   {L"checkbox", InputType::Checkbox}, {L"radio", InputType::Radio},
        {L"image", InputType::Image},   {L"file", InputType::File},
    };
    for (const auto& [known, type] : kTypes) {
        if (name == known)
            return type;
    }
    return InputType::Other;
}

} // namespace hexpane
