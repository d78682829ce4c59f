#pragma once

#include <optional>
#include <string>

namespace hexpane {

// The user whom the calling thread impersonates, or else the user of the process.
std::optional<std::wstring> CurrentUserName();
std::optional<std::wstring> CurrentUserSid(); // in the standard text form

} // namespace hexpane
