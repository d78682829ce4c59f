#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

struct _GUID; // Windows' GUID, named without its headers

namespace hexpane {

enum class Severity : uint8_t {
    Error = 2,
    Warning = 3,
    Information = 4,
    Verbose = 5,
};

// Shows a result code or a set of flags as 0x%08X.
struct Hex {
    template <std::integral T>
    explicit Hex(T number) : value(static_cast<std::make_unsigned_t<T>>(number))
    {}

    uint64_t value;
};

namespace detail {

// The highest severity number that any receiver wants; 0 when nobody listens.
inline std::atomic<uint8_t> g_traceLevel{0};

// Refers to an argument of a trace without copying it.
struct TraceArgument {
    template <std::signed_integral T>
    TraceArgument(T number) : value(int64_t{number})
    {}
    template <std::unsigned_integral T>
    TraceArgument(T number) : value(uint64_t{number})
    {}
    template <class T>
        requires std::is_enum_v<T>
    TraceArgument(T code) : TraceArgument(static_cast<std::underlying_type_t<T>>(code))
    {}
    TraceArgument(double number) : value(number) {}
    TraceArgument(Hex number) : value(number) {}
    TraceArgument(const void* address) : value(Hex(reinterpret_cast<uintptr_t>(address))) {}
    TraceArgument(const wchar_t* text) : value(std::wstring_view(text ? text : L"NULL")) {}
    TraceArgument(std::wstring_view text) : value(text) {}
    TraceArgument(const std::wstring& text) : value(std::wstring_view(text)) {}
    TraceArgument(const char* text) : value(std::string_view(text ? text : "NULL")) {}
    TraceArgument(std::string_view text) : value(text) {}
    TraceArgument(const std::string& text) : value(std::string_view(text)) {}
    TraceArgument(const _GUID& guid) : value(&guid) {}

    std::variant<int64_t, uint64_t, double, Hex, std::wstring_view, std::string_view, const _GUID*> value;
};

// A text with one "{}" for each argument, which the compiler checks, and the place where it stands.
template <size_t Arguments>
struct TraceFormat {
    consteval TraceFormat(const wchar_t* format, std::source_location place = std::source_location::current())
        : text(format), where(place)
    {
        size_t found = 0;
        for (; *format; ++format)
            found += format[0] == L'{' && format[1] == L'}';
        if (found != Arguments)
            throw "a trace needs one {} for each argument";
    }

    const wchar_t* text;
    std::source_location where;
};

void WriteTrace(Severity severity, const std::source_location& where, std::wstring_view format,
                std::initializer_list<TraceArgument> arguments) noexcept;

} // namespace detail

inline bool IsTracing(Severity severity)
{
    return detail::g_traceLevel.load(std::memory_order_relaxed) >= static_cast<uint8_t>(severity);
}

// As Trace, for a helper that traces on behalf of its caller.
template <class... Arguments>
void TraceAt(const std::source_location& where, Severity severity, detail::TraceFormat<sizeof...(Arguments)> format,
             const Arguments&... arguments) noexcept
{
    if (IsTracing(severity)) [[unlikely]]
        detail::WriteTrace(severity, where, format.text, {arguments...});
}

// The one trace call:
//
//     Trace(Severity::Error, L"Cannot open {}: {}", path, Hex(result));
//
// It takes numbers, enums, texts, pointers and GUIDs. When nobody listens it costs one test, provided that the caller
// builds nothing for it. It never throws, leaves the thread's last error alone, and hides the password of any URL.
template <class... Arguments>
void Trace(Severity severity, detail::TraceFormat<sizeof...(Arguments)> format, const Arguments&... arguments) noexcept
{
    TraceAt(format.where, severity, format, arguments...);
}

} // namespace hexpane
