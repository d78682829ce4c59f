#pragma once

#include "base/platform/CriticalSection.h"

#include <windows.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace hexpane::standin {

// Learns from the runtime's trace log whether the engine has refused every configuration that it tried, and why. The
// module says so only there: its loader traces why each file failed, on its own thread, and then raises an error event
// for "ZPEXLib". Error tracing is on while the watch lives, and nothing else may listen meanwhile.
class ConfigurationWatch {
public:
    ConfigurationWatch();
    ~ConfigurationWatch();
    ConfigurationWatch(const ConfigurationWatch&) = delete;
    ConfigurationWatch& operator=(const ConfigurationWatch&) = delete;

    // In one line; empty while nothing has been refused.
    std::wstring Refusal() const;

private:
    static constexpr size_t kLinesKeptPerThread = 64;

    static void Take(void* context, uint32_t level, const wchar_t* text);
    void Refuse(const std::deque<std::wstring>& lines);

    mutable CriticalSection m_lock;
    std::map<DWORD, std::deque<std::wstring>> m_errorsByThread;
    std::wstring m_refusal;
};

} // namespace hexpane::standin
