#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace hexpane {

class MemoryFile;

// The servers that the engine talks to, and its two switches.
struct Resources {
    static constexpr uint8_t kVersion = 3;

    bool Read(MemoryFile& file);

    std::wstring m_lookupServerHost;   // for checks, look-ups and URL reports
    bool m_wholePageAnalysis = false;  // the frames of a page are also gathered, and analysed together at its end
    bool m_reportPageAnalysis = false; // page analyses are reported
    std::wstring m_pageReportHost;     // and where to

    // The image carries these, and the engine has no use for them.
    std::array<std::wstring, 4> m_unusedTexts;
    std::array<uint32_t, 2> m_unusedNumbers{};
    bool m_unusedFlag = false;
};

} // namespace hexpane
