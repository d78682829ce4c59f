#pragma once

#include <windows.h>
#include <urlmon.h>

#include <optional>
#include <string>

// The form in which the URL of a search result is sent to the rating service.
namespace hexpane {

using CreateUriFromMultiByteFunction = decltype(&::CreateUriFromMultiByteString);

// Null when UrlMon is not loaded or does not have the function.
CreateUriFromMultiByteFunction FindCreateUriFromMultiByte(HMODULE urlMon);

// The absolute URI of an ANSI URL, with its host in punycode. Nothing when the function is null or cannot tell.
std::optional<std::string> CanonicalizeWithUri(const std::string& url, CreateUriFromMultiByteFunction createUri);

// A step that fails is left out, so every URL gives one.
std::wstring CanonicalizeResultUrl(const std::wstring& url, CreateUriFromMultiByteFunction createUri);

} // namespace hexpane
