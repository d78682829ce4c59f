// Serves online help on the user's command channel, and prints a line for each command: "url TOPIC" or "open TOPIC".
// With --offline it knows no URL, so that its clients fall back on having the help opened.

#include "base/diagnostics/Guard.h"
#include "base/platform/CodePage.h"
#include "frame/ObjectBase.h"
#include "frame/UserCommandChannel.h"
#include "frame/VariantArrays.h"
#include "standins/services/Service.h"

#include <hexpane/UserCommands.h>

namespace hexpane::standin {
namespace {

class HelpService final : public CObject<IChannelHandler> {
public:
    explicit HelpService(bool online) : m_online(online) {}

    HRESULT OnCommand(IChannelPeer*, const GUID& commandId, IObjectBase* request, IObjectBase** reply) override
    {
        return Guarded(E_OUTOFMEMORY, [&] {
            const auto arguments = Query<IVariantArray>(request);
            uint32_t command = 0;
            if (commandId != kUserCommandId || !arguments || !arguments->GetUInt32(kUserCommandElement, &command))
                return E_INVALIDARG;
            const std::wstring topic = TextAt(*arguments, kUserCommandTopicElement).value_or(L"");

            switch (static_cast<UserCommand>(command)) {
            case UserCommand::GetHelpUrl:
                PrintLine("url " + ToNarrow(topic, CodePage::Utf8));
                *reply = MakeTextItem(m_online ? (L"https://help.example/topics/" + topic).c_str() : L"").Detach();
                return S_OK;
            case UserCommand::OpenHelp:
                // The help appears in the caller's own window, so that is the one to bring to the front.
                PrintLine("open " + ToNarrow(topic, CodePage::Utf8));
                arguments.CopyTo(reply);
                return S_OK;
            }
            return E_NOTIMPL;
        });
    }

private:
    const bool m_online;
};

} // namespace
} // namespace hexpane::standin

int wmain(int argc, wchar_t** argv)
{
    using namespace hexpane;

    const bool offline = argc == 2 && argv[1] == std::wstring_view(L"--offline");
    if (argc > 1 && !offline) {
        std::fputs("usage: HelpService [--offline]\n", stderr);
        return 2;
    }
    std::wstring channel;
    if (FAILED(BuildUserCommandChannelName(channel)))
        return 1;
    return standin::ServeChannel(channel.c_str(), MakeObject<standin::HelpService>(!offline).Get());
}
