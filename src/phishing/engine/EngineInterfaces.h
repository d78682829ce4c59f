#pragma once

#include "phishing/scoring/Verdict.h"

#include <hexpane/Host.h>
#include <hexpane/PageObjects.h>

// How the parts of the engine see each other:
//
//     CZPEXEngineHost --IZPEXControl--> CZPEXControl <------------------+  one for the process
//            ^                                ^                         |
//     CZPEXInstance ----IZPEXPage-----> CZPEXPage <--- CZPEXScanResults-+  one for each tab; one for each request
//            ^                                                |
//            +-----------------IZPEXScanSink------------------+
//
// An arrow is a reference. The control holds its queued requests in turn, until they have run or it is shut down.
namespace hexpane {

class EngineResults;

// The caller's name for a request. It comes back with the answer.
using RequestId = uint64_t;

// A tab's count of its pages, which wraps.
using PageId = uint16_t;

// Which form of a URL the lookup server gets to see. In any other mode it is not asked.
enum class PrivacyMode : uint32_t {
    FullUrl = 1,
    NormalizedUrl = 2,
};

enum class RunMode : uint8_t {
    Queued = 0, // on the control's worker thread
    Now = 1,    // on the caller's thread, before the call returns
};

enum class ScanError : uint32_t {
    General = 0,
    ConfigurationTimeout = 2,
};

// It has no reference count, and is good only during the sink's call. The caller frees every BSTR.
struct IZPEXScanResult {
    virtual void Destroy() = 0;                                               // 0: the destructor slot; not for sinks
    virtual HRESULT GetURL(BSTR* url) = 0;                                    // 1
    virtual HRESULT GetVerdict(Verdict* verdict) = 0;                         // 2
    virtual HRESULT GetErrorCode(uint32_t* code) = 0;                         // 3: always 0
    virtual HRESULT GetReason(BSTR* reason) = 0;                              // 4
    virtual HRESULT GetScore(float* score) = 0;                               // 5
    virtual HRESULT GetRequestId(uint32_t* id) = 0;                           // 6: its low half
    virtual bool WasServerQueried() = 0;                                      // 7
    virtual HRESULT GetServerQueryURL(BSTR* url) = 0;                         // 8
    virtual bool SaveResults(const char* path) = 0;                           // 9
    virtual bool LoadResults(const char* path) = 0;                           // 10
    virtual uint32_t GetResultCode() = 0;                                     // 11
    virtual bool IsWholePageResult() = 0;                                     // 12
    virtual bool GetEngineResults(EngineResults* results, bool fullCopy) = 0; // 13

protected:
    ~IZPEXScanResult() = default;
};

// Is called on the thread that runs the request.
struct IZPEXScanSink : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{71E87098-30D6-4290-B939-B9E2F8FE5699}");

    virtual void OnScanError(RequestId id, ScanError code, const wchar_t* text) = 0; // 3
    virtual void OnURLResult(RequestId id, IZPEXScanResult* result) = 0;             // 4
    virtual void OnPageResult(RequestId id, IZPEXScanResult* result) = 0;            // 5
};

// The calls come one at a time, on the browser's thread.
struct IZPEXPage : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{D5836159-4310-44F0-A704-498A6057522E}");

    // Answers from the lists, through OnURLResult, before it returns.
    virtual HRESULT ClassifyURL(RequestId id, PageId page, const wchar_t* url, IZPEXScanSink* sink) = 0; // 3

    // The following answer through OnPageResult. The collected string is for BrowserKind::Chrome.
    virtual HRESULT ClassifyPageDOM(BrowserKind kind, RequestId id, PageId page, const wchar_t* url,
                                    const wchar_t* collected, IHostDocument* document, IZPEXScanSink* sink,
                                    RunMode mode) = 0; // 4
    virtual HRESULT ClassifyURLServer(RequestId id, PageId page, const wchar_t* url, IZPEXScanSink* sink,
                                      RunMode mode) = 0; // 5

    // Between these two the page's frames are gathered, if the configuration has whole pages analysed.
    virtual HRESULT BeginPage(IZPEXScanSink* sink, const wchar_t* url, RequestId id, PageId page) = 0;             // 6
    virtual HRESULT EndPage(IZPEXScanSink* sink, const wchar_t* url, RequestId id, PageId page, RunMode mode) = 0; // 7
};

// The control takes no reference: the callback must live until the control has been shut down.
struct IZPEXControlCallback : IObjectBase {
    virtual HRESULT OnError(uint64_t id, ScanError code, const wchar_t* text) = 0; // 3: on the loader's thread
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
};

// Takes calls from any thread.
struct IZPEXControl : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{BEE4001D-8C2B-4831-B10A-2FF96EA751E5}");

    // Waits, pumping messages, until the server has accepted the report or the time is up. The cancel handle is looked
    // at only on entry.
    virtual HRESULT ReportURL(uint32_t kind, const wchar_t* url, const wchar_t* extraText, HANDLE cancel) = 0; // 3
    virtual HRESULT GetLastReportURL(BSTR* url) = 0;                                                           // 4

    virtual HRESULT GetPrivacyMode(PrivacyMode* mode) = 0; // 5
    virtual HRESULT SetPrivacyMode(PrivacyMode mode) = 0;  // 6
    virtual HRESULT GetEventHandle(HANDLE* event) = 0;     // 7: an event for others, which the engine leaves alone

    // Starts loading the configuration. In test mode it waits for that, neither the safe lists nor the server are
    // asked, and page results carry a summary of the page.
    virtual HRESULT Initialize(BrowserKind kind, uint64_t id, const wchar_t* installFolder, const wchar_t* dataFolder,
                               const wchar_t* fileName, bool testMode, IZPEXControlCallback* callback) = 0; // 8

    // A code other than 0 is the answer to every look-up, in place of the server's.
    virtual HRESULT GetServerCode(uint32_t* code) = 0; // 9
    virtual HRESULT SetServerCode(uint32_t code) = 0;  // 10

    virtual HRESULT CreatePage(IZPEXPage** page) = 0;         // 11
    virtual HRESULT Shutdown() = 0;                           // 12: waits for both threads; queued requests are dropped
    virtual HRESULT SetPageScript(const wchar_t* script) = 0; // 13
};

} // namespace hexpane
