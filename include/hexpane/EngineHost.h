#pragma once

#include <hexpane/ObjectModel.h>

// The service through which the product's other modules reach the phishing engine.
namespace hexpane {

// The sender's number for what it reports about a URL. The lookup server knows 1 to 5; any other is sent as 2.
using ReportType = uint32_t;

// Takes calls from any thread.
struct IZPEXEngineHost : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{917AD957-6B09-4231-83E9-B1109C521E75}");

    // Blocks until the server has accepted the report, or one attempt (with retry, three) has run out of time. The
    // extra text may be null; it goes into the request as it stands.
    virtual HRESULT SubmitReport(const wchar_t* url, ReportType type, const wchar_t* extraText, uint8_t retry) = 0; // 3

    // With 1 the server is sent whole URLs, with any other value their normalised form.
    virtual HRESULT SetPrivacy(uint32_t value) = 0; // 4
    // The inverse of what was set: 0 while whole URLs are sent, else 1.
    virtual HRESULT GetPrivacy(uint32_t* value) = 0; // 5

    virtual HRESULT Reserved6() = 0;
    virtual HRESULT Reserved7() = 0;
};

} // namespace hexpane
