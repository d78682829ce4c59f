/*
 * Lists the handles that this process has open and puts one of them into words, both through
 * functions of ntdll.dll that are looked up by name at run time. The list covers the whole system
 * and is filtered by process id. Each lookup is kept in a static, so it is done once. A failed
 * listing fails the running test and gives an empty set, while a failed description only leaves a
 * question mark in the text.
 */
#include "tests/e2e/trials/ProcessHandles.h"

#include "base/platform/CodePage.h"
#include "base/platform/Module.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

namespace hexpane::test {

std::set<HANDLE> HandlesOfThisProcess()
{
    struct Entry {
        ULONG ownerProcess;
        BYTE objectType;
        BYTE flags;
        USHORT value;
        void* object;
        ULONG access;
    };
    struct List {
        ULONG count;
        Entry entries[1];
    };
    using QueryFunction = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
    constexpr ULONG kSystemHandleInformation = 16;
    constexpr auto kLengthMismatch = static_cast<LONG>(0xC0000004);
    static const auto query = FindExport<QueryFunction>(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation");

    // The size needed is not known beforehand, so the buffer doubles from 4096 entries to 8192 and
    // on until the answer fits. Without the function the loop is skipped and status keeps its
    // first value, which counts as a failure below.
    std::vector<Entry> buffer(4096);
    LONG status = kLengthMismatch;
    while (query && (status = query(kSystemHandleInformation, buffer.data(),
                                    static_cast<ULONG>(buffer.size() * sizeof(Entry)), nullptr)) == kLengthMismatch)
        buffer.resize(buffer.size() * 2);
    std::set<HANDLE> handles;
    if (status != 0) {
        ADD_FAILURE() << "Cannot list the handles: " << std::hex << status;
        return handles;
    }
    const auto* list = reinterpret_cast<const List*>(buffer.data());
    for (const Entry& entry : std::span(list->entries, list->count)) {
        if (entry.ownerProcess == GetCurrentProcessId())
            handles.insert(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(entry.value)));
    }
    return handles;
}

std::string DescribeHandle(HANDLE handle)
{
    using QueryFunction = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
    constexpr ULONG kNameInformation = 1;
    constexpr ULONG kTypeInformation = 2;
    // Both answers begin with a counted text.
    struct CountedText {
        // Counts bytes, not characters: 8 bytes are the 4 characters of "File", hence the division
        // below.
        USHORT bytes;
        USHORT capacity;
        const wchar_t* buffer;
    };
    static const auto query = FindExport<QueryFunction>(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject");
    const auto text = [&](ULONG kind) {
        alignas(CountedText) std::array<BYTE, 4096> buffer{};
        if (!query || query(handle, kind, buffer.data(), static_cast<ULONG>(buffer.size()), nullptr) != 0)
            return std::string("?");
        const auto* name = reinterpret_cast<const CountedText*>(buffer.data());
        // The text lies in the local buffer, so it must be copied before the lambda returns.
        return ToNarrow(std::wstring(name->buffer, name->bytes / sizeof(wchar_t)), CodePage::Ansi);
    };
    return text(kTypeInformation) + " \"" + text(kNameInformation) + '"';
}

} // namespace hexpane::test
