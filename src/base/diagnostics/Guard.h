#pragma once

#include <concepts>
#include <cstdint>
#include <source_location>
#include <type_traits>

namespace hexpane {

// What an error report says was thrown.
enum class ExceptionKind : uint32_t {
    Unknown = 1,
    StdException = 15,
    BadException = 16,
    BadCast = 17,
    BadTypeid = 18,
    BadAlloc = 19,
    ComError = 20,
    AtlException = 21,
    Char = 22,
    UnsignedChar = 23,
    Short = 24,
    UnsignedShort = 25,
    Int = 26,
    UnsignedInt = 27,
    Long = 28,
    UnsignedLong = 29,
    NarrowText = 30,
    WideText = 31,
};

namespace detail {

// Makes the error report for the exception that is being handled.
ExceptionKind ReportCurrentException(const std::source_location& where) noexcept;

} // namespace detail

// Where every error report goes.
void LogErrorReport(const wchar_t* summary, const wchar_t* report) noexcept;

// Runs a body and gives its result. An exception is reported, with the caller's file and line, and gives the failure.
// No exception leaves the module, so every operation that can be called from outside runs in one of these.
template <class Failure, std::invocable Body>
std::invoke_result_t<Body> Guarded(Failure failure, Body&& body,
                                   std::source_location where = std::source_location::current())
{
    try {
        return body();
    } catch (...) {
        detail::ReportCurrentException(where);
    }
    return failure;
}

// The failures of an operation that tells a lack of memory from other trouble.
template <class Result>
struct OnException {
    Result outOfMemory;
    Result other;
};

template <class Result, std::invocable Body>
std::invoke_result_t<Body> Guarded(OnException<Result> failure, Body&& body,
                                   std::source_location where = std::source_location::current())
{
    try {
        return body();
    } catch (...) {
        return detail::ReportCurrentException(where) == ExceptionKind::BadAlloc ? failure.outOfMemory : failure.other;
    }
}

// For a body without a result: tells whether it ran to its end.
template <std::invocable Body>
    requires std::is_void_v<std::invoke_result_t<Body>>
bool Guarded(Body&& body, std::source_location where = std::source_location::current())
{
    return Guarded(false, [&] { return body(), true; }, where);
}

} // namespace hexpane
