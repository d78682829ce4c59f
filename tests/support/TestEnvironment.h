#pragma once

#include <string>
#include <string_view>

// Every test process has a world of its own, which the programs that it starts share: a fresh profile of the stand-in
// runtime (settings, channels, event logs), and an empty folder that is also "%VLXDataDir%" and "%APPDATA%".
// A test fails when it leaves objects of the module behind.
namespace hexpane::test {

// Paths in the test's own folder, beside the built binaries, and in the source tree.
std::wstring TempPath(std::wstring_view name = {});
std::wstring BinaryPath(std::wstring_view name = {});
std::wstring SourcePath(std::wstring_view name);

// Makes the folders on the way too.
void WriteFileBytes(const std::wstring& path, std::string_view bytes);

} // namespace hexpane::test
