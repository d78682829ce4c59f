// Changes one machine-wide setting, as the product's own user interface would.

#include "frame/SettingsHelper.h"

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    using namespace hexpane;

    if (argc != 4) {
        std::fputs("usage: SetSetting KEY NAME VALUE   (a value of digits is a DWORD, any other a string)\n", stderr);
        return 2;
    }
    const wchar_t *key = argv[1], *name = argv[2], *value = argv[3];
    const bool isNumber = *value && std::wcsspn(value, L"0123456789") == std::wcslen(value);

    vxSettingsHelper settings;
    HRESULT result = settings.Initialize();
    if (SUCCEEDED(result)) {
        result = isNumber ? settings.SetDword(SettingsScope::Machine, key, name, std::wcstoul(value, nullptr, 10))
                          : settings.SetString(SettingsScope::Machine, key, name, value);
    }
    if (FAILED(result))
        std::fprintf(stderr, "Cannot write the setting: 0x%08lX\n", result);
    return FAILED(result);
}
