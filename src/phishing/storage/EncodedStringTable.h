#pragma once

#include <cstdint>

namespace hexpane {

// Bit 31 marks an index as naming an entry; the other bits are the entry's number.
enum class StringIndex : uint32_t {
    ConfigurationKey = 0x800000AF,
    PageReportPath = 0x800000BB,
    RequestPath = 0x800000BC, // of checks, look-ups and URL reports
    PageReportCommand = 0x800000BD,
    CheckCommand = 0x800000BE,
    ReportUrlCommand = 0x800000BF,
    LookupCommand = 0x800000C0,
};

// The texts that lie enciphered in the module. Any thread may use it.
class EncodedStringTable {
public:
    // Deciphers the table, once a process. Get sees to that too.
    static void Decode();

    // Null for an index that names no entry. The text lives as long as the module.
    static const wchar_t* Get(StringIndex index);

    // There is nothing to give back.
    static void Release(const wchar_t*) {}
};

} // namespace hexpane
