#include "base/platform/User.h"

#include "base/platform/Handles.h"

#include <windows.h>
#include <sddl.h>

#include <cstddef>

namespace hexpane {

std::optional<std::wstring> CurrentUserName()
{
    wchar_t name[MAX_PATH];
    DWORD size = MAX_PATH;
    if (!GetUserNameW(name, &size))
        return std::nullopt;
    return name;
}

std::optional<std::wstring> CurrentUserSid()
{
    UniqueHandle token;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, token.Put()) &&
        (GetLastError() != ERROR_NO_TOKEN || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())))
        return std::nullopt;

    struct {
        TOKEN_USER user;
        std::byte sid[SECURITY_MAX_SID_SIZE];
    } information{};
    DWORD size = 0;
    UniqueLocal<wchar_t> text;
    if (!GetTokenInformation(token.Get(), TokenUser, &information, sizeof information, &size) ||
        !IsValidSid(information.user.User.Sid) || !ConvertSidToStringSidW(information.user.User.Sid, text.Put()))
        return std::nullopt;
    return text.Get();
}

} // namespace hexpane
