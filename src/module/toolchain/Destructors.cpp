// The list of the static objects that the unload destroys, in place of the C library's. That one grows on the heap and
// silently drops what it has no memory for, which would leave the shared runtime with a callback into the unloaded
// module. The module has one list only.

// The C library declares these functions as imports unless it is told otherwise.
#define _CRTIMP
#include <corecrt_startup.h>

#include <atomic>
#include <iterator>

namespace {

// Several times what the module has.
constinit _onexit_t g_destructors[256]{};
constinit std::atomic<size_t> g_count{0};

} // namespace

int _initialize_onexit_table(_onexit_table_t*)
{
    return 0;
}

int _register_onexit_function(_onexit_table_t*, _onexit_t destructor)
{
    const size_t index = g_count++;
    if (index >= std::size(g_destructors)) {
        --g_count;
        return -1;
    }
    g_destructors[index] = destructor;
    return 0;
}

int _execute_onexit_table(_onexit_table_t*)
{
    // An entry stays empty when the end of the process stops a thread in the middle of registering.
    while (g_count != 0) {
        if (const _onexit_t destructor = g_destructors[--g_count])
            destructor();
    }
    return 0;
}
