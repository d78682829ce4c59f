/*
 * Carries values between the module and the page's script: page keys and element ids are checked
 * and parsed on the way in, and calls to script functions are packed on the way out. Failures are
 * traced here, so callers need only pass them on.
 */
#include "ratings/annotation/PageScript.h"

#include "base/diagnostics/Trace.h"
#include "base/text/StringUtilities.h"

#include <fmt/xchar.h>

#include <cwchar>

namespace hexpane {
namespace {

// Several arguments travel as an array, a single one as itself.
Variant PackArguments(std::span<Variant> arguments)
{
    if (arguments.size() > 1)
        return Variant::FromArray(arguments);
    return arguments.empty() ? Variant() : std::move(arguments.front());
}

} // namespace

std::wstring FormatPageKey(PageKey key)
{
    // Sixteen digits hold all 64 bits, so kNoPage is sixteen times F and sub-frame 0 ends in 1.
    return fmt::format(L"{:016X}", key);
}

std::optional<PageKey> ParsePageKey(const VARIANT& argument)
{
    // COM allows a null BSTR for an empty text; here it counts as no text.
    if (argument.vt != VT_BSTR || !argument.bstrVal) {
        Trace(Severity::Error, L"The page key of an event has the type {}", argument.vt);
        return std::nullopt;
    }
    wchar_t* end = nullptr;
    const PageKey key = std::wcstoull(argument.bstrVal, &end, 16);
    // Without a single digit, end stays at the start. A number beyond 64 bits comes back as the
    // largest value, which is kNoPage too.
    return end != argument.bstrVal ? key : kNoPage;
}

HRESULT GetResultElementId(IHostElement& element, std::wstring& id)
{
    Bstr value;
    if (const HRESULT result = element.GetAttribute(L"id", value.Put()); FAILED(result)) {
        Trace(Severity::Error, L"Cannot read the id of an event's element: {}", Hex(result));
        return result;
    }
    if (!value.View().starts_with(L"wgresult")) {
        Trace(Severity::Error, L"The element {} is no annotation image", value.View());
        return E_INVALIDARG;
    }
    id = value.View();
    return S_OK;
}

std::optional<uint32_t> ParseResultIndex(std::wstring_view id)
{
    const size_t separator = id.find(L'_');
    // "wgresult_12" gives "12". An id without an underscore is read as a number from its start.
    const std::wstring_view number = separator == std::wstring_view::npos ? id : id.substr(separator + 1);
    if (number.empty()) {
        Trace(Severity::Error, L"The element id \"{}\" holds no result index", id);
        return std::nullopt;
    }
    return static_cast<uint32_t>(StringUtilities::ToInt(number));
}

HRESULT CallPageFunction(IHostDocument& document, const wchar_t* name, std::span<Variant> arguments, Variant& answer)
{
    const Variant packed = PackArguments(arguments);
    // This is a borrowed copy: packed still owns the contents, so it must outlive the call and
    // lent must not be cleared. The count passed along tells the script whether it gets an array.
    VARIANT lent = packed.Get();
    const HRESULT result =
        document.CallFunction(Bstr(name).Get(), &lent, static_cast<uint32_t>(arguments.size()), answer.Put());
    if (FAILED(result))
        Trace(Severity::Error, L"The page function {} failed: {}", name, Hex(result));
    return result;
}

} // namespace hexpane
