#pragma once

#include <string>
#include <string_view>

namespace hexpane {

// The text without the password of any URL in it: "http://me:secret@host/" becomes "http://me@host/".
std::wstring WithoutPasswords(std::wstring_view text);

// The same in place. A text without an "@" is only read, so most cost no copy.
void RemovePasswords(std::wstring& text);

} // namespace hexpane
