#pragma once

#include <hexpane/ObjectModel.h>

// The channel on which another process of the product takes the commands of one user.
namespace hexpane {

// The channel's name is this, "_" and the user's SID.
inline constexpr wchar_t kUserCommandChannel[] = L"g_vxUserCommandChannel";
inline constexpr GUID kUserCommandId = MakeGuid("{46081B8F-6375-47D4-8BA3-2CA71806F87F}");

enum class UserCommand : uint32_t {
    OpenHelp = 7,   // the reply is an array (kCommandReplyIid) with the help window
    GetHelpUrl = 9, // the reply is an ITextItem
};

// Elements of the request and of the reply.
inline constexpr uint32_t kUserCommandElement = 0;       // UInt32
inline constexpr uint32_t kUserCommandWindowElement = 1; // UInt64
inline constexpr uint32_t kUserCommandTopicElement = 11; // text

} // namespace hexpane
