// HexpaneHost.exe KIND: the host program. The driver starts it and talks to it; see DriverLink.h.

#include "standins/host/program/HostProgram.h"
#include "standins/runtime/Profile.h"

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    using namespace hexpane;
    using namespace hexpane::standin;

    const std::wstring_view kind = argc == 2 ? argv[1] : L"";
    if (kind != L"1" && kind != L"2" && kind != L"3") {
        std::fputs("Usage: HexpaneHost 1|2|3\n", stderr);
        return 2;
    }

    DriverLink driver;
    HostProgram(driver, static_cast<BrowserKind>(kind[0] - L'0')).Run();

    // A named profile lasts for one run.
    if (*qzGetInstanceName())
        RegDeleteTreeW(HKEY_CURRENT_USER, ProfileRegistryKey().c_str());
    return 0;
}
