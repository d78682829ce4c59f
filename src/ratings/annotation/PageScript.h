#pragma once

#include "base/platform/Variant.h"
#include "ratings/annotation/AnnotationPageState.h"

// What the module and the annotation script in the page have agreed on. Whatever comes from the page may be forged.
namespace hexpane {

inline constexpr wchar_t kScriptElement[] = L"vxQuilloScripts";
inline constexpr wchar_t kFirstResultElement[] = L"wgresult_0";

// The script's events, and how many arguments each has.
struct PageEvent {
    const wchar_t* name;
    uint32_t arguments;
};

inline constexpr PageEvent kPointerEvent{L"vxQuillo", 2};        // page key; "x,y" of the pointer inside the image
inline constexpr PageEvent kScrollEvent{L"vxQuilloScroll", 1};   // not used
inline constexpr PageEvent kMouseUpEvent{L"vxQuilloMouseUp", 2}; // page key; button

// A page key travels as 16 hexadecimal digits.
std::wstring FormatPageKey(PageKey key);

// Nothing when the argument is no text, and kNoPage when the text is no key.
std::optional<PageKey> ParsePageKey(const VARIANT& argument);

// The id of an annotation image: "wgresult_" and the index of its result. E_INVALIDARG for any other element.
HRESULT GetResultElementId(IHostElement& element, std::wstring& id);
std::optional<uint32_t> ParseResultIndex(std::wstring_view id);

// Calls a function of the script, using up the arguments. Throws std::bad_alloc.
HRESULT CallPageFunction(IHostDocument& document, const wchar_t* name, std::span<Variant> arguments, Variant& answer);

} // namespace hexpane
