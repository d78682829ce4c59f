#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

// The names of an enum's values from 0 to 127, as the compiler knows them, so that no second list can fall behind.
namespace hexpane::standin {
namespace detail {

// The compiler's text ends in "[Value = hexpane::FieldId::Title]", or in "[Value = (hexpane::FieldId)99]".
template <auto Value>
consteval std::string_view EnumeratorName()
{
    const std::string_view signature = __PRETTY_FUNCTION__;
    const std::string_view value = signature.substr(signature.rfind("= ") + 2);
    if (value.starts_with('('))
        return {};
    const std::string_view name = value.substr(value.rfind(':') + 1);
    return name.substr(0, name.find(']'));
}

template <class Enum, size_t... Values>
consteval auto EnumeratorNames(std::index_sequence<Values...>)
{
    return std::array{EnumeratorName<static_cast<Enum>(Values)>()...};
}

} // namespace detail

template <class Enum>
std::optional<Enum> EnumFromName(std::string_view name)
{
    static constexpr auto kNames = detail::EnumeratorNames<Enum>(std::make_index_sequence<128>());
    for (size_t value = 0; value < kNames.size() && !name.empty(); ++value) {
        if (kNames[value] == name)
            return static_cast<Enum>(value);
    }
    return std::nullopt;
}

} // namespace hexpane::standin
