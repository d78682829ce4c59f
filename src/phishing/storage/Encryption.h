#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace hexpane {

// RC4 under the configuration key, from the start of the key stream at every call. Output and input may be the same
// buffer. They fail only when memory runs out.
bool Encrypt(void* output, const void* input, size_t length);
bool Decrypt(void* output, const void* input, size_t length);

// The setting "ConfigurationKey", which takes the place of the string table's key when it is there.
std::optional<std::wstring> ReadConfigurationKeySetting();

} // namespace hexpane
