#include "base/diagnostics/Trace.h"

#include "base/diagnostics/TraceOutput.h"
#include "base/platform/CodePage.h"
#include "base/platform/File.h"
#include "base/url/UrlPasswords.h"

#include <cinttypes>
#include <cstdio>

namespace hexpane::detail {
namespace {

template <class Number>
std::wstring Print(const char* format, Number number)
{
    char text[32];
    return {text, text + std::snprintf(text, sizeof text, format, number)};
}

struct Describe {
    std::wstring operator()(int64_t number) const { return Print("%" PRId64, number); }
    std::wstring operator()(uint64_t number) const { return Print("%" PRIu64, number); }
    std::wstring operator()(double number) const { return Print("%g", number); }
    std::wstring operator()(Hex number) const { return Print("0x%08" PRIX64, number.value); }
    std::wstring operator()(std::wstring_view text) const { return text.empty() ? L"<NULL>" : WithoutPasswords(text); }
    std::wstring operator()(std::string_view text) const { return (*this)(ToWide(text, CodePage::Utf8)); }
    std::wstring operator()(const _GUID* guid) const { return DescribeGuid(*guid); }
};

} // namespace

void WriteTrace(Severity severity, const std::source_location& where, std::wstring_view format,
                std::initializer_list<TraceArgument> arguments) noexcept
{
    constexpr std::wstring_view kPlaceholder = L"{}";

    const uint32_t lastError = LastSystemError();
    try {
        std::wstring text;
        for (const TraceArgument& argument : arguments) {
            const size_t place = format.find(kPlaceholder);
            text += format.substr(0, place);
            text += std::visit(Describe(), argument.value);
            format.remove_prefix(place + kPlaceholder.size());
        }
        text += format;
        DeliverTrace(severity, where, text);
    } catch (...) { // NOLINT(bugprone-empty-catch): the guard itself traces, so a trace that fails is simply lost
    }
    RestoreLastError(lastError);
}

} // namespace hexpane::detail
