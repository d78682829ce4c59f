/*
 * Builds frame descriptions with matching documents, and the event that carries a script's
 * message. A child frame is derived from its parent, so tests start with a top frame and branch
 * from there.
 */
#include "standins/host/core/Events.h"

#include "frame/VariantArrays.h"
#include "standins/host/core/Document.h"

namespace hexpane::standin {

Frame Frame::Top(const std::wstring& url)
{
    return {.url = url, .document = MakeObject<Document>(url)};
}

Frame Frame::Child(uint32_t number, const std::wstring& childUrl) const
{
    // Child(1) has the key 0x1001. The parent's own key plays no part, so numbers must differ
    // across the whole page, not just within one parent. The top-level URL is handed down through
    // every level.
    return {.url = childUrl,
            .document = MakeObject<Document>(childUrl),
            .key = kTopLevelKey + number,
            .topLevel = false,
            .topLevelUrl = topLevelUrl};
}

ScriptMessageEvent::ScriptMessageEvent(std::wstring name, const std::wstring& text, RefPtr<IHostDocument> frame,
                                       uint32_t frameIndex)
    : m_name(std::move(name)), m_sender(MakeTextItem(text.c_str())), m_frame(std::move(frame)), m_frameIndex(frameIndex)
{}

HRESULT ScriptMessageEvent::GetNameAndSender(BSTR* name, IObjectBase** sender)
{
    const HRESULT result = CopyToBstr(m_name, name);
    return FAILED(result) ? result : CopyOut(m_sender, sender);
}

} // namespace hexpane::standin
