/*
 * Turns the exception being handled into an error report and into the kind by which a guard picks
 * its failure value. The exception is thrown again to find its type, then a reporter brings its
 * text into one wide form and sends the formatted report to the trace. Memory shortages are also
 * counted, in a counter that all threads share and nothing resets, so a reader compares two
 * readings.
 */
#include "base/diagnostics/Guard.h"

#include "base/diagnostics/MemoryShortage.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/AtlException.h"

#include <hexpane/Runtime.h>

#include <windows.h>
#include <comdef.h>

#include <atomic>
#include <cwchar>
#include <exception>
#include <iterator>
#include <typeinfo>

namespace hexpane {
namespace {

std::atomic<uint32_t> g_memoryShortages{0};

// Allocates nothing: the exception may be std::bad_alloc.
class Reporter {
public:
    explicit Reporter(const std::source_location& where) : m_where(where) {}

    ExceptionKind Report(ExceptionKind kind, const wchar_t* typeName, const wchar_t* message) const
    {
        // A null message, which a thrown null pointer can give, is reported as empty text.
        const qzExceptionReport report(
            {static_cast<uint32_t>(kind), typeName, message ? message : L"", m_where.file_name(), m_where.line()});
        LogErrorReport(report.Summary(), report.Report());
        return kind;
    }

    ExceptionKind Report(ExceptionKind kind, const wchar_t* typeName, const char* message) const
    {
        // The zeros supply the terminator, since at most 255 characters are copied. The cast keeps
        // a byte such as 0xE9 from being sign-extended to 0xFFE9.
        wchar_t wide[kMessageSize] = {};
        for (size_t i = 0; message && message[i] && i < kMessageSize - 1; ++i)
            wide[i] = static_cast<unsigned char>(message[i]);
        return Report(kind, typeName, wide);
    }

    ExceptionKind ReportNumber(ExceptionKind kind, const wchar_t* typeName, long long number,
                               const wchar_t* format = L"%lld") const
    {
        // Enough for the longest decimal value, 20 characters with its sign, and the terminator.
        wchar_t text[24];
        std::swprintf(text, std::size(text), format, number);
        return Report(kind, typeName, text);
    }

private:
    static constexpr size_t kMessageSize = 256;

    const std::source_location& m_where;
};

} // namespace

ExceptionKind detail::ReportCurrentException(const std::source_location& where) noexcept
{
    using enum ExceptionKind;
    const Reporter reporter(where);
    try {
        // Needs an exception in flight: without one, this ends the process through std::terminate.
        throw;
    } catch (const _com_error& error) {
        return reporter.Report(ComError, L"_com_error", error.ErrorMessage());
    } catch (const CAtlException& error) {
        // Going through uint32_t keeps the sign out of the wider number: E_FAIL prints as
        // 0x80004005, not 0xFFFFFFFF80004005.
        return reporter.ReportNumber(AtlException, L"CAtlException", static_cast<uint32_t>(error.Result()),
                                     L"0x%08llX");
    } catch (const std::bad_cast& error) {
        // The first handler that fits wins, so the derived standard types must stand before
        // std::exception. Behind it, a std::bad_alloc would come back as StdException and its
        // guard would give the wrong failure.
        return reporter.Report(BadCast, L"std::bad_cast", error.what());
    } catch (const std::bad_typeid& error) {
        return reporter.Report(BadTypeid, L"std::bad_typeid", error.what());
    } catch (const std::bad_alloc& error) {
        ++g_memoryShortages;
        return reporter.Report(BadAlloc, L"std::bad_alloc", error.what());
    } catch (const std::bad_exception& error) {
        return reporter.Report(BadException, L"std::bad_exception", error.what());
    } catch (const std::exception& error) {
        return reporter.Report(StdException, L"std::exception", error.what());
    } catch (char value) {
        return reporter.ReportNumber(Char, L"char", value);
    } catch (unsigned char value) {
        return reporter.ReportNumber(UnsignedChar, L"unsigned char", value);
    } catch (short value) {
        return reporter.ReportNumber(Short, L"short", value);
    } catch (unsigned short value) {
        return reporter.ReportNumber(UnsignedShort, L"unsigned short", value);
    } catch (int value) {
        return reporter.ReportNumber(Int, L"int", value);
    } catch (unsigned int value) {
        return reporter.ReportNumber(UnsignedInt, L"unsigned int", value);
    } catch (long value) {
        return reporter.ReportNumber(Long, L"long", value);
    } catch (unsigned long value) {
        return reporter.ReportNumber(UnsignedLong, L"unsigned long", value);
    } catch (const char* text) {
        return reporter.Report(NarrowText, L"LPCSTR", text);
    } catch (const wchar_t* text) {
        return reporter.Report(WideText, L"LPCWSTR", text);
    } catch (...) {
        // Handlers make no arithmetic conversions, so a thrown bool or long long ends here too.
        return reporter.Report(Unknown, L"...", L"Unknown");
    }
}

uint32_t MemoryShortageCount() noexcept
{
    return g_memoryShortages;
}

void LogErrorReport(const wchar_t* summary, const wchar_t* report) noexcept
{
    Trace(Severity::Error, L"{}: {}", summary, report);
}

} // namespace hexpane
