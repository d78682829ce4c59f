#pragma once

#include "base/platform/CodePage.h"

#include <string>

// The block list that the benchmarks look things up in.
namespace hexpane::bench {

inline constexpr size_t kListedDomains = 1'000'000;
inline constexpr size_t kLookupsPerHit = 10;

inline std::wstring ListedDomain(size_t number)
{
    return L"listed" + std::to_wstring(number) + L".test";
}

inline std::string DescribeList()
{
    std::string json = R"({"blockList": [)";
    for (size_t number = 0; number < kListedDomains; ++number)
        json += (number ? ",\"" : "\"") + ToNarrow(ListedDomain(number), CodePage::Utf8) + '"';
    return json + "]}";
}

} // namespace hexpane::bench
