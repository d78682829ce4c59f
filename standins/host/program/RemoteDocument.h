#pragma once

#include "base/platform/CriticalSection.h"
#include "standins/host/core/BrowserHelper.h"
#include "standins/host/core/Document.h"
#include "standins/host/program/RemoteElement.h"

#include <hexpane/Host.h>

#include <atomic>
#include <functional>
#include <map>

namespace hexpane::standin {

// A document in the browser, from its navigation until it is left. What it offers depends on the browser kind.
class RemoteDocument : public Document {
public:
    // Gives the document with one of the driver's ids, or null.
    using Finder = std::function<RefPtr<RemoteDocument>(uint32_t id)>;

    static RefPtr<RemoteDocument> Make(BrowserKind kind, const DocumentLink& link, const std::wstring& url, Finder find,
                                       BrowserHelper& helper);

    RemoteDocument(const DocumentLink& link, const std::wstring& url, Finder find);

    // Runs the script as a script element, and gives what the function then returns.
    std::optional<Json::Value> RunScript(const Json::Value& script, const char* function) const;
    void RaiseEvent(const std::wstring& name, const Json::Value& arguments, const Json::Value& element) const;
    void Leave();

    HRESULT GetPageText(BSTR* text) override;
    HRESULT GetFrames(IHostFrameCollection** frames) override;
    HRESULT IsAvailable(uint32_t* available) override;

protected:
    HRESULT Listen(const wchar_t* event, IPageEventSink* sink);

    const DocumentLink m_link;

private:
    const Finder m_find;
    std::atomic<bool> m_left{false};
    mutable CriticalSection m_lock;
    std::map<std::wstring, RefPtr<IPageEventSink>> m_sinks;
};

} // namespace hexpane::standin
