#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace hexpane::test {

// Redirects imports of Hexpane.dll whenever it is loaded while this object lives, before any of its code has run. Other
// modules keep their imports, so a replacement can simply call the original by its name.
//
//     const ImportPatches patches({{"malloc", MyMalloc}, {"free", MyFree}});
//     standin::LoadedModule module(*host);
class ImportPatches {
public:
    // A function that the module does not import is passed over.
    struct Patch {
        template <class Function>
        Patch(const char* importName, Function* function)
            : name(importName), replacement(reinterpret_cast<void*>(function))
        {}

        std::string name;
        void* replacement;
    };

    explicit ImportPatches(std::vector<Patch> patches);
    ~ImportPatches();
    ImportPatches(const ImportPatches&) = delete;
    ImportPatches& operator=(const ImportPatches&) = delete;

private:
    struct Notification;

    static void CALLBACK OnLoaderEvent(ULONG reason, const Notification* library, void* self);
    void Apply(BYTE* image) const;

    const std::vector<Patch> m_patches;
    void* m_cookie = nullptr;
};

} // namespace hexpane::test
