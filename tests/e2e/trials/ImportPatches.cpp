/*
 * Registers with the loader for news of each library and, when Hexpane.dll arrives, replaces
 * addresses in its import table. The constructor registers the object itself as the context, the
 * callback picks out the library, and Apply compares the import names with the patches. The
 * destructor only ends the notifications; a module that is already patched stays so.
 */
#include "tests/e2e/trials/ImportPatches.h"

#include "base/platform/Module.h"

#include <imagehlp.h>
#include <winternl.h>

#include <algorithm>
#include <stdexcept>

namespace hexpane::test {
namespace {

constexpr ULONG kLibraryLoaded = 1;

template <class Function>
Function* LoaderFunction(const char* name)
{
    return FindExport<Function*>(GetModuleHandleW(L"ntdll.dll"), name);
}

// The linker does not align the import tables.
using Thunk [[gnu::aligned(1)]] = uintptr_t;

void Overwrite(Thunk* slot, void* function)
{
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *slot = reinterpret_cast<uintptr_t>(function);
    // The old protection goes back. The call fails without a place for the previous value, so the
    // same variable serves for both.
    VirtualProtect(slot, sizeof *slot, protection, &protection);
}

} // namespace

// The loader fills this in, so the order and types of the fields must match its own structure.
// Only the leading fields are declared.
struct ImportPatches::Notification {
    ULONG flags;
    const UNICODE_STRING* path;
    const UNICODE_STRING* name;
    BYTE* image;
};

ImportPatches::ImportPatches(std::vector<Patch> patches) : m_patches(std::move(patches))
{
    using Register = NTSTATUS(ULONG, decltype(&OnLoaderEvent), void*, void**);
    if (LoaderFunction<Register>("LdrRegisterDllNotification")(0, OnLoaderEvent, this, &m_cookie) != 0)
        throw std::runtime_error("the loader gives no notifications");
}

ImportPatches::~ImportPatches()
{
    LoaderFunction<NTSTATUS(void*)>("LdrUnregisterDllNotification")(m_cookie);
}

// Wine tells of a library when its imports are bound and its entry point is about to be called.
void ImportPatches::OnLoaderEvent(ULONG reason, const Notification* library, void* self)
{
    // Length counts bytes: 22 for the 11 characters of "Hexpane.dll".
    const std::wstring_view name(library->name->Buffer, library->name->Length / sizeof(wchar_t));
    if (reason == kLibraryLoaded && name == L"Hexpane.dll")
        static_cast<const ImportPatches*>(self)->Apply(library->image);
}

void ImportPatches::Apply(BYTE* image) const
{
    ULONG size = 0;
    const auto* library = static_cast<IMAGE_IMPORT_DESCRIPTOR*>(
        ImageDirectoryEntryToData(image, TRUE, IMAGE_DIRECTORY_ENTRY_IMPORT, &size));
    for (; library->Name; ++library) {
        // The imports are bound by now, so the slots hold addresses and only this parallel table
        // still leads to the names. Both pointers must advance together, even past an import by
        // ordinal, which has no name.
        const Thunk* entry = reinterpret_cast<Thunk*>(image + library->OriginalFirstThunk);
        for (Thunk* slot = reinterpret_cast<Thunk*>(image + library->FirstThunk); *slot; ++slot, ++entry) {
            if (IMAGE_SNAP_BY_ORDINAL(*entry))
                continue;
            // A two-byte hint precedes the name, so an entry of 0x2000 has its text at 0x2002.
            const auto* name = reinterpret_cast<const char*>(image + *entry + sizeof(WORD));
            if (const auto patch = std::ranges::find(m_patches, name, &Patch::name); patch != m_patches.end())
                Overwrite(slot, patch->replacement);
        }
    }
}

} // namespace hexpane::test
