#pragma once

#include "base/platform/RefPtr.h"
#include "standins/host/program/DriverLink.h"

#include <hexpane/PageObjects.h>

// Elements of the browser's DOM. They come as snapshots, a whole collection at a time, so that reading them costs no
// round trip; what a snapshot leaves out is asked for when it is needed. driver/agent.mjs is the other end.
namespace hexpane::standin {

// One document in the browser.
struct DocumentLink {
    DriverLink& driver;
    uint32_t id;

    // Runs an operation of the agent in that document. Nothing when it fails, or the document has been left.
    template <class... Arguments>
    std::optional<Json::Value> Ask(const char* operation, const Arguments&... arguments) const
    {
        Json::Value list(Json::arrayValue);
        (list.append(arguments), ...);
        return driver.Call("ask", JsonObject({{"document", id}, {"operation", operation}, {"arguments", list}}));
    }
};

// Null for a null snapshot.
RefPtr<IHostElement> MakeElement(const DocumentLink& document, const Json::Value& snapshot);

// Hand an answer to the caller of an interface method. No answer gives E_FAIL; JSON's null gives null.
HRESULT GiveText(const std::optional<Json::Value>& text, BSTR* out);
HRESULT GiveElement(const DocumentLink& document, const std::optional<Json::Value>& snapshot, IHostElement** out);
HRESULT GiveCollection(const DocumentLink& document, std::optional<Json::Value> snapshots, IHostCollection** out);

} // namespace hexpane::standin
