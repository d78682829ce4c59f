#include "frame/OnlineHelpLauncher.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "frame/UserCommandChannel.h"
#include "frame/VariantArrays.h"

#include <hexpane/UserCommands.h>

namespace hexpane {
namespace {

constexpr OnException kFailure{E_OUTOFMEMORY, E_FAIL};

HRESULT SendHelpCommand(UserCommand command, const wchar_t* topic, std::optional<HWND> window, ChannelReply& reply)
{
    const RefPtr<IVariantArray> request = MakeVariantArray();
    if (!request || !request->SetUInt32(kUserCommandElement, static_cast<uint32_t>(command)) ||
        (window && !request->SetUInt64(kUserCommandWindowElement, reinterpret_cast<uintptr_t>(*window))) ||
        !request->SetText(kUserCommandTopicElement, topic)) {
        Trace(Severity::Error, L"Cannot make the request for the help topic {}", topic);
        return E_OUTOFMEMORY;
    }

    std::wstring channelName;
    HRESULT result = BuildUserCommandChannelName(channelName);
    if (SUCCEEDED(result))
        result = CreateIpcObject(channelName.c_str(), request.Get(), reply);
    if (FAILED(result))
        Trace(Severity::Error, L"Cannot ask for the help topic {}: {}", topic, Hex(result));
    return result;
}

bool BringHelpToFront(IVariantArray& answer)
{
    uint64_t handle = 0;
    if (!answer.GetUInt64(kUserCommandWindowElement, &handle) || handle == 0) {
        Trace(Severity::Error, L"The reply names no help window");
        return false;
    }
    if (!SetForegroundWindow(reinterpret_cast<HWND>(handle))) {
        Trace(Severity::Error, L"Cannot bring the help window {} to the front: error {}", Hex(handle), GetLastError());
        return false;
    }
    return true;
}

} // namespace

HRESULT vxOnlineHelpLauncher::GetHelpURL(const wchar_t* topic, std::wstring& url)
{
    if (!topic)
        return E_INVALIDARG;

    return Guarded(kFailure, [&] {
        ChannelReply reply;
        if (const HRESULT result = SendHelpCommand(UserCommand::GetHelpUrl, topic, std::nullopt, reply); FAILED(result))
            return result;

        const auto answer = Query<ITextItem>(reply.object);
        if (!answer || answer->GetLength() == 0) {
            Trace(Severity::Error, L"There is no URL for the help topic {}", topic);
            return E_FAIL;
        }
        const wchar_t* text = answer->GetText();
        url = text ? text : L"";
        return S_OK;
    });
}

HRESULT vxOnlineHelpLauncher::LaunchHelp(const wchar_t* topic, HWND window)
{
    if (!topic)
        return E_INVALIDARG;

    return Guarded(kFailure, [&] {
        ChannelReply reply;
        const HRESULT result = SendHelpCommand(UserCommand::OpenHelp, topic, window, reply);
        if (FAILED(result))
            return result;

        const auto answer = Query<IVariantArray>(reply.object, kCommandReplyIid);
        if (!answer) {
            Trace(Severity::Information, L"The help topic {} was opened without a window of its own", topic);
            return result;
        }
        return BringHelpToFront(*answer) ? result : E_FAIL;
    });
}

} // namespace hexpane
