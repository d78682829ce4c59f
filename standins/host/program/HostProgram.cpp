#include "standins/host/program/HostProgram.h"

#include "standins/runtime/Profile.h"

#include <hexpane/Ratings.h>

#include <wincrypt.h>

#include <stdexcept>

namespace hexpane::standin {
namespace {

constexpr InstanceId kTab = 1;

class RatingWaiter final : public CObject<IRatingCallback> {
public:
    bool Wait() const { return WaitForSingleObject(m_answered.Get(), kHostPatience) == WAIT_OBJECT_0; }

    HRESULT OnRatingsComplete(IRatingCollection*, HRESULT, uint64_t, uint64_t) override
    {
        SetEvent(m_answered.Get());
        return S_OK;
    }

private:
    const UniqueHandle m_answered{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

Json::Value Describe(ISiteStatus& status)
{
    const StatusRecord record = StatusRecord::Of(status);
    Json::Value described = JsonObject({{"type", record.type},
                                        {"source", record.source},
                                        {"level", record.level},
                                        {"flag", record.flag},
                                        {"id", record.id ? Json::Value(*record.id) : Json::Value()}});
    RefPtr<IStatusDetail> detail;
    status.GetDetail(detail.Put());
    Bstr fields;
    if (const auto protection = Query<IPIIStatusDetail>(detail);
        protection && protection->GetFieldList(fields.Put()) == S_OK)
        described["fields"] = JsonText(fields.View());
    return described;
}

std::string Base64(std::string_view bytes)
{
    std::string text(bytes.size() * 2 + 8, '\0');
    auto length = static_cast<DWORD>(text.size());
    if (!CryptBinaryToStringA(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                              CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, text.data(), &length))
        length = 0;
    text.resize(length);
    return text;
}

BOOL CALLBACK AddResource(HMODULE module, const wchar_t* type, wchar_t* name, LONG_PTR resources)
{
    if (!IS_INTRESOURCE(name)) {
        (*reinterpret_cast<Json::Value*>(resources))[JsonText(name).asString()] =
            Base64(FindResourceBytes(module, name, type).value_or(""));
    }
    return TRUE;
}

void PumpMessages()
{
    for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);)
        DispatchMessageW(&message);
}

} // namespace

HostProgram::HostProgram(DriverLink& driver, BrowserKind kind)
    : m_driver(driver), m_kind(kind), m_host(MakeObject<Host>(kind))
{
    m_host->Callbacks().SetListener([&driver] { driver.Wake(); });
}

void HostProgram::Run()
{
    const HANDLE wake = m_driver.WakeEvent();
    while (!m_driver.HasEnded()) {
        PumpMessages();
        RunDueCallbacks();
        if (const std::optional<Json::Value> call = m_driver.TakeCall())
            Serve(*call);
        else
            MsgWaitForMultipleObjects(1, &wake, FALSE, m_host->Callbacks().TimeUntilDue(kTab), QS_ALLINPUT);
    }
    Unload({});
}

void HostProgram::Serve(const Json::Value& call)
{
    static const std::map<std::string, Command> commands = {
        {"setSetting", &HostProgram::SetSetting},
        {"setUrlFlags", &HostProgram::SetUrlFlags},
        {"load", &HostProgram::Load},
        {"unload", &HostProgram::Unload},
        {"navigated", &HostProgram::Navigated},
        {"loaded", &HostProgram::Loaded},
        {"left", &HostProgram::Left},
        {"analysisDone", &HostProgram::AnalysisDone},
        {"endPage", &HostProgram::EndPage},
        {"pageEvent", &HostProgram::PageEvent},
        {"popupClick", &HostProgram::PopupClick},
        {"popupKey", &HostProgram::PopupKey},
        {"resources", &HostProgram::Resources},
        {"waitForWork", &HostProgram::WaitForWork},
        {"state", &HostProgram::State},
    };
    try {
        m_driver.Answer(call, "result", (this->*commands.at(call["call"].asString()))(call["with"]));
    } catch (const std::exception& error) {
        m_driver.Answer(call, "error", error.what());
    }
}

void HostProgram::RunDueCallbacks()
{
    while (m_host->Callbacks().TimeUntilDue(kTab) == 0 && m_host->Callbacks().RunNext(kTab))
        m_driver.Notify("calledBack", ++m_callbacksRun);
}

void HostProgram::MakeWindows(const Json::Value& screen)
{
    const auto number = [&](const char* name) { return screen[name].asInt(); };
    m_contentArea = {number("x"), number("y"), number("x") + number("width"), number("y") + number("height")};
    m_frameWindow = MakePlainWindow(L"HexpaneFrame", WS_POPUP, {0, 0, m_contentArea.right, m_contentArea.bottom});
    m_contentWindow = MakePlainWindow(L"HexpaneContent", WS_CHILD, m_contentArea, m_frameWindow.Get());
}

void HostProgram::ConnectTab()
{
    BrowserService::Traits& browser = m_tab->Browser().traits;
    browser.frameWindow = m_frameWindow.Get();
    browser.contentWindow = m_contentWindow.Get();
    browser.onNavigate = [this](const wchar_t* url) { m_driver.Notify("navigate", JsonText(url)); };

    m_tab->Statuses().SetListener([this](ISiteStatus& status) { m_driver.Notify("status", Describe(status)); });
    m_tab->Popups().makeControl = [this] { return m_popup = MakeObject<PopupControl>(m_driver, m_contentArea); };
    m_tab->Popups().onReport = [this](const PopupHost::Report& report) {
        m_driver.Notify("report", JsonObject({{"url", JsonText(report.url)},
                                              {"fullReport", report.fullReport},
                                              {"paneState", report.paneState}}));
    };
}

// The service answers in order, so once it has answered a question that no cache can, all earlier answers are in.
void HostProgram::WaitForRatings()
{
    constexpr RatingOwnerId kOwner = kTab + 1;
    const auto provider = m_host->Service<ISiteRatingProvider>();
    if (!provider)
        return;

    const std::wstring marker = L"http://marker" + std::to_wstring(++m_markersSent) + L".invalid/";
    const auto waiter = MakeObject<RatingWaiter>();
    RatingRequestId request = kNoRatingRequest;
    provider->GetRatingAsync(kOwner, marker.c_str(), waiter.Get(), 0, 0, &request);
    if (request != kNoRatingRequest && !waiter->Wait())
        provider->CancelRequest(request, kOwner);
}

void HostProgram::Collect(const RemoteDocument& document, const Frame& frame, uint32_t frameIndex)
{
    const auto script = FindResourceBytes(m_module->Handle(), L"ZPEX_CHROME.JS", RT_HTML);
    if (!script)
        throw std::runtime_error("the module has no page-collection script");
    if (const auto page = document.RunScript(std::string(*script), "zpexGetDOM"); page && page->isString())
        CurrentTab().ScriptMessage(L"zpexGetDOM", WideText(*page), frame.document, frameIndex);
}

Tab& HostProgram::CurrentTab() const
{
    if (!m_tab)
        throw std::runtime_error("the module is not loaded");
    return *m_tab;
}

RefPtr<RemoteDocument> HostProgram::FindDocument(uint32_t id) const
{
    const auto found = m_documents.find(id);
    return found == m_documents.end() ? nullptr : found->second;
}

Frame HostProgram::FrameOf(const Json::Value& arguments) const
{
    const uint32_t number = arguments["frameNumber"].asUInt();
    return {.url = WideText(arguments["url"]),
            .document = FindDocument(arguments["document"].asUInt()),
            .key = Frame::kTopLevelKey + number,
            .topLevel = number == 0,
            .topLevelUrl = WideText(arguments["topLevelUrl"])};
}

Json::Value HostProgram::SetSetting(const Json::Value& arguments)
{
    if (!m_host->Settings().SetDword(WideText(arguments["key"]).c_str(), WideText(arguments["name"]).c_str(),
                                     arguments["value"].asUInt()))
        throw std::runtime_error("the setting could not be written");
    return {};
}

Json::Value HostProgram::SetUrlFlags(const Json::Value& arguments)
{
    m_host->Helper().SetUrlFlags(WideText(arguments["url"]), arguments["flags"].asUInt());
    return {};
}

// Tells which of the plug-ins have started.
Json::Value HostProgram::Load(const Json::Value& arguments)
{
    if (!m_host->Settings().Install())
        throw std::runtime_error("the settings store cannot be written");
    MakeWindows(arguments["content"]);

    m_module.emplace(*m_host);
    m_tab = &m_host->OpenTab(kTab);
    m_tab->Browser().traits.resourceProtocol = WideText(arguments["resourceProtocol"]);
    ConnectTab();
    m_module->OpenTab(kTab);
    return JsonObject({{"phishing", SUCCEEDED(m_module->Phishing().initialized)},
                       {"ratings", SUCCEEDED(m_module->Ratings().initialized)}});
}

// Gives the number of objects that the module has left behind.
Json::Value HostProgram::Unload(const Json::Value&)
{
    for (const auto& [id, document] : std::exchange(m_documents, {}))
        document->Leave();
    m_popup.Reset();
    m_tab = nullptr;
    return m_module ? m_module->Unload() : 0;
}

Json::Value HostProgram::Navigated(const Json::Value& arguments)
{
    const uint32_t id = arguments["document"].asUInt();
    m_documents[id] = RemoteDocument::Make(
        m_kind, {m_driver, id}, WideText(arguments["url"]), [this](uint32_t other) { return FindDocument(other); },
        m_host->Helper());

    const Frame frame = FrameOf(arguments);
    if (frame.topLevel)
        CurrentTab().BeginNavigation(frame.url);
    CurrentTab().FrameNavigateComplete(frame);
    CurrentTab().UrlEvent(frame);
    return {};
}

Json::Value HostProgram::Loaded(const Json::Value& arguments)
{
    const Frame frame = FrameOf(arguments);
    bool collect = false;
    CurrentTab().NavigateComplete(frame);
    CurrentTab().DocumentComplete(frame, &collect);
    if (const RefPtr<RemoteDocument> document = FindDocument(arguments["document"].asUInt()); document && collect)
        Collect(*document, frame, arguments["frameIndex"].asUInt());

    FormFields forms;
    for (const Json::Value& form : arguments["forms"]) {
        std::vector<uint32_t>& fields = forms.emplace_back();
        for (const Json::Value& field : form)
            fields.push_back(field.asUInt());
    }
    if (!forms.empty())
        CurrentTab().ReportForms(forms);
    return {};
}

Json::Value HostProgram::Left(const Json::Value& arguments)
{
    if (const auto left = m_documents.extract(arguments["document"].asUInt()))
        left.mapped()->Leave();
    return {};
}

Json::Value HostProgram::AnalysisDone(const Json::Value& arguments)
{
    CurrentTab().AnalysisDone(WideText(arguments["url"]));
    return {};
}

Json::Value HostProgram::EndPage(const Json::Value& arguments)
{
    CurrentTab().EndPage(WideText(arguments["url"]));
    return {};
}

Json::Value HostProgram::PageEvent(const Json::Value& arguments)
{
    // The user is at this window, with the pointer where the browser last saw it.
    SetForegroundWindow(m_frameWindow.Get());
    SetCursorPos(arguments["cursor"]["x"].asInt(), arguments["cursor"]["y"].asInt());

    // The first browser type numbers the left button 1 and the middle one 4, where the DOM has 0 and 1.
    Json::Value values = arguments["arguments"];
    if (arguments["name"] == "vxQuilloMouseUp" && m_tab->Browser().traits.type == BrowserType::First &&
        values.size() == 2 && (values[1] == 0 || values[1] == 1))
        values[1] = values[1] == 0 ? 1 : 4;

    if (const RefPtr<RemoteDocument> document = FindDocument(arguments["document"].asUInt()))
        document->RaiseEvent(WideText(arguments["name"]), values, arguments["element"]);
    return {};
}

Json::Value HostProgram::PopupClick(const Json::Value& arguments)
{
    if (const RefPtr<PopupControl> popup = m_popup)
        popup->Click(arguments["id"].asString());
    return {};
}

Json::Value HostProgram::PopupKey(const Json::Value& arguments)
{
    const RefPtr<PopupControl> popup = m_popup;
    return popup && popup->PressKey(arguments["code"].asUInt());
}

// Gives all that pages and popups may load, in Base64, by names in upper case.
Json::Value HostProgram::Resources(const Json::Value&)
{
    Json::Value resources(Json::objectValue);
    for (const uint8_t which : {IPopupHostService::kImageModule, IPopupHostService::kBrandingModule}) {
        HMODULE module = nullptr;
        if (FAILED(CurrentTab().Popups().GetResourceModule(which, &module)))
            continue;
        for (const wchar_t* type : {RT_HTML, RT_RCDATA})
            EnumResourceNamesW(module, type, AddResource, reinterpret_cast<LONG_PTR>(&resources));
    }
    return resources;
}

Json::Value HostProgram::WaitForWork(const Json::Value&)
{
    WaitForRatings();
    if (!qzStandInWaitForIdleWorkers(2 * kHostPatience))
        throw std::runtime_error("a worker of the module does not come to rest");
    return State({});
}

Json::Value HostProgram::State(const Json::Value&)
{
    Json::Value pending(Json::arrayValue);
    for (const CallbackService::Call& call : m_host->Callbacks().Pending(kTab))
        pending.append(call.code);
    const std::wstring refusal = m_configurationWatch.Refusal();
    return JsonObject({{"pendingCodes", pending},
                       {"callbacksRun", m_callbacksRun},
                       {"objects", m_module ? m_module->ObjectCount() : 0},
                       {"configurationRefused", refusal.empty() ? Json::Value() : JsonText(refusal)}});
}

} // namespace hexpane::standin
