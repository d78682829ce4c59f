#pragma once

#include "tests/support/TestEnvironment.h"

namespace hexpane::test {

// Puts the data file "WGKDX" where the module looks for it. Objects are keys; strings are values.
inline void WriteSettingsData(std::string_view json)
{
    WriteFileBytes(TempPath(L"VLX\\WGKDX.dat"), json);
}

// The same with nothing but the key "Quillo\Search".
inline void WriteSearchSettings(const std::string& members)
{
    WriteSettingsData(R"({"Quillo": {"Search": {)" + members + "}}}");
}

} // namespace hexpane::test
