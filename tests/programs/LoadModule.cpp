// Loads a module into a process that has no shared runtime yet, and prints what that brought along.

#include <windows.h>

#include <cstdio>
#include <initializer_list>

int wmain(int, wchar_t** argv)
{
    const HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        std::puts("refused");
        return 0;
    }

    const HMODULE runtime = GetModuleHandleW(L"qzL120U.dll");
    char path[MAX_PATH] = {};
    GetModuleFileNameA(runtime, path, MAX_PATH);
    std::puts(path);
    for (const char* name : {"qzStandInGetIsolationSilo", "qzStandInGetIsolationRegHive"}) {
        const auto get = reinterpret_cast<const wchar_t* (*)()>(reinterpret_cast<void*>(GetProcAddress(runtime, name)));
        std::printf("%ls\n", get());
    }
    return FreeLibrary(module) ? 0 : 1;
}
