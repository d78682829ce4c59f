#pragma once

#include "standins/host/core/LoadedModule.h"
#include "standins/host/program/ConfigurationWatch.h"
#include "standins/host/program/PopupControl.h"
#include "standins/host/program/RemoteDocument.h"

namespace hexpane::standin {

// The module with one tab, doing on the browser's thread what the driver asks.
class HostProgram {
public:
    HostProgram(DriverLink& driver, BrowserKind kind);

    // Until the driver's input ends.
    void Run();

private:
    using Command = Json::Value (HostProgram::*)(const Json::Value& arguments);

    void Serve(const Json::Value& call);
    void RunDueCallbacks();
    void MakeWindows(const Json::Value& screen);
    void ConnectTab();
    void WaitForRatings();
    void Collect(const RemoteDocument& document, const Frame& frame, uint32_t frameIndex);

    Tab& CurrentTab() const;
    RefPtr<RemoteDocument> FindDocument(uint32_t id) const;
    Frame FrameOf(const Json::Value& arguments) const;

    Json::Value SetSetting(const Json::Value& arguments);
    Json::Value SetUrlFlags(const Json::Value& arguments);
    Json::Value Load(const Json::Value& arguments);
    Json::Value Unload(const Json::Value& arguments);
    Json::Value Navigated(const Json::Value& arguments);
    Json::Value Loaded(const Json::Value& arguments);
    Json::Value Left(const Json::Value& arguments);
    Json::Value AnalysisDone(const Json::Value& arguments);
    Json::Value EndPage(const Json::Value& arguments);
    Json::Value PageEvent(const Json::Value& arguments);
    Json::Value PopupClick(const Json::Value& arguments);
    Json::Value PopupKey(const Json::Value& arguments);
    Json::Value Resources(const Json::Value& arguments);
    Json::Value WaitForWork(const Json::Value& arguments);
    Json::Value State(const Json::Value& arguments);

    DriverLink& m_driver;
    const BrowserKind m_kind;
    const RefPtr<Host> m_host;
    RECT m_contentArea{};
    UniqueWindow m_frameWindow;
    UniqueWindow m_contentWindow;
    ConfigurationWatch m_configurationWatch; // before the module, which is told the trace level when it loads
    std::optional<LoadedModule> m_module;
    Tab* m_tab = nullptr;
    std::map<uint32_t, RefPtr<RemoteDocument>> m_documents;
    RefPtr<PopupControl> m_popup; // the latest
    uint32_t m_callbacksRun = 0;
    uint32_t m_markersSent = 0;
};

} // namespace hexpane::standin
