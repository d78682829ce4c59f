#include "ratings/annotation/PageScript.h"

#include "base/diagnostics/Trace.h"
#include "base/text/StringUtilities.h"

#include <fmt/xchar.h>

#include <cwchar>

namespace hexpane {
namespace {

// Several arguments travel as an array, a single one as itself.
Variant PackArguments(std::initializer_list<VARIANT> arguments)
{
    Variant packed;
    VARIANT* target = packed.Put();
    if (arguments.size() > 1) {
        SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(arguments.size()));
        if (!array)
            throw std::bad_alloc();
        target->vt = VT_ARRAY | VT_VARIANT;
        target->parray = array;
        target = static_cast<VARIANT*>(array->pvData);
    }
    for (VARIANT argument : arguments) {
        if (FAILED(VariantCopy(target++, &argument)))
            throw std::bad_alloc();
    }
    return packed;
}

} // namespace

std::wstring FormatPageKey(PageKey key)
{
    return fmt::format(L"{:016X}", key);
}

std::optional<PageKey> ParsePageKey(const VARIANT& argument)
{
    if (argument.vt != VT_BSTR || !argument.bstrVal) {
        Trace(Severity::Error, L"The page key of an event has the type {}", argument.vt);
        return std::nullopt;
    }
    wchar_t* end = nullptr;
    const PageKey key = std::wcstoull(argument.bstrVal, &end, 16);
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
    const std::wstring_view number = separator == std::wstring_view::npos ? id : id.substr(separator + 1);
    if (number.empty()) {
        Trace(Severity::Error, L"The element id \"{}\" holds no result index", id);
        return std::nullopt;
    }
    return static_cast<uint32_t>(StringUtilities::ToInt(number));
}

std::span<const VARIANT> ElementsOf(const VARIANT* array)
{
    if (!array || array->vt != (VT_ARRAY | VT_VARIANT) || !array->parray)
        return {};
    const SAFEARRAY& elements = *array->parray;
    if (elements.cDims != 1 || elements.cbElements != sizeof(VARIANT) || !elements.pvData)
        return {};
    return {static_cast<const VARIANT*>(elements.pvData), elements.rgsabound[0].cElements};
}

HRESULT CallPageFunction(IHostDocument& document, const wchar_t* name, std::initializer_list<VARIANT> arguments,
                         Variant& answer)
{
    const Variant packed = PackArguments(arguments);
    VARIANT lent = packed.Get();
    const HRESULT result =
        document.CallFunction(Bstr(name).Get(), &lent, static_cast<uint32_t>(arguments.size()), answer.Put());
    if (FAILED(result))
        Trace(Severity::Error, L"The page function {} failed: {}", name, Hex(result));
    return result;
}

} // namespace hexpane
