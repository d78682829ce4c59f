#pragma once

#include <windows.h>
#include <urlmon.h>

#include <span>
#include <string>
#include <string_view>

// The texts that the status pane puts into its template.
namespace hexpane {

// UTF-8, up to the first null character. Half a surrogate pair becomes U+FFFD, or is dropped when it ends the text.
std::string EncodeForPopup(std::wstring_view text);

// "A, B & C" as HTML. The names come from outside, so none of them can become markup.
std::wstring JoinNamesAsHtml(std::span<const std::wstring> names);

using CreateUriFunction = decltype(&::CreateUri);

// The site with its host in Unicode form; the site as it is when the function is null or cannot tell.
std::wstring ToDisplaySite(const std::wstring& site, CreateUriFunction createUri);

} // namespace hexpane
