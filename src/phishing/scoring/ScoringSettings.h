#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The two machine-wide values of the settings store that the evaluation uses. Each is read anew every time, since other
// processes write them. A store that cannot be opened has no values and takes none.
namespace hexpane::ScoringSettings {

// "CauseException"
std::optional<uint32_t> ReadTestSwitch();

// "WHITELIST": the digest of the one remembered site.
std::optional<std::wstring> ReadRememberedSite();
void WriteRememberedSite(const std::wstring& digest);

} // namespace hexpane::ScoringSettings
