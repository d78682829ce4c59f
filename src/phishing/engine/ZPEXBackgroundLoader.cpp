#include "phishing/engine/ZPEXBackgroundLoader.h"

#include "base/diagnostics/ErrorEvent.h"
#include "base/diagnostics/ExecutionTimeTrace.h"
#include "base/diagnostics/Guard.h"
#include "base/platform/Path.h"
#include "base/platform/ScopeExit.h"
#include "phishing/engine/ConfigurationMgr.h"
#include "phishing/engine/ZPEXControl.h"

#include <atomic>

namespace hexpane {
namespace {

constexpr wchar_t kReloadEventName[] = L"NewZPEXConfigForBrowser";
constexpr DWORD kReopenDelayMilliseconds = 500;

std::atomic<bool> g_firstLoad = true;

} // namespace

HRESULT CZPEXBackgroundLoader::Init(CZPEXControl* control, uint64_t id, std::wstring_view installFolder,
                                    std::wstring_view dataFolder, std::wstring_view fileName,
                                    IZPEXControlCallback* callback)
{
    if (!control || !callback)
        return E_INVALIDARG;
    if (IsRunning())
        return E_FAIL;

    m_control = control;
    m_id = id;
    m_callback = callback;
    m_dataFolderPath = JoinPath(dataFolder, fileName);
    m_installFolderPath = JoinPath(installFolder, fileName);
    Trace(Severity::Information, L"The configuration file is {} or {}", m_dataFolderPath, m_installFolderPath);
    return Create() ? S_OK : E_FAIL;
}

uint32_t CZPEXBackgroundLoader::Run()
{
    Guarded([&] {
        if (LoadConfigFile())
            FollowReloads();
    });
    Trace(Severity::Information, L"The configuration loader ends");
    return 0;
}

void CZPEXBackgroundLoader::FollowReloads()
{
    constexpr DWORD kReloadSignalled = 1;

    qzEvent reload;
    if (!OpenReloadEvent(reload))
        return;

    // The stop event comes first, so that a reload event which its owner never resets cannot hide it.
    DWORD outcome = 0;
    while ((outcome = qzMessageWait({m_control->StopEvent(), reload.Handle()}, INFINITE)) == kReloadSignalled) {
        if (!LoadConfigFile())
            return;
    }
    Trace(Severity::Information, L"The wait for a new configuration ended with {}", outcome);
}

// False when the engine was stopped first.
bool CZPEXBackgroundLoader::OpenReloadEvent(qzEvent& event) const
{
    while (!event.CreateOrOpen(kReloadEventName, qzEvent::ResetMode::Automatic, SYNCHRONIZE)) {
        const DWORD error = GetLastError();
        Trace(error == ERROR_ACCESS_DENIED ? Severity::Error : Severity::Warning, L"Cannot open the event {}: {}",
              kReloadEventName, error);
        if (qzMessageWait(m_control->StopEvent(), kReopenDelayMilliseconds) != WAIT_TIMEOUT)
            return false;
    }
    return true;
}

// Pages may be waiting for the first configuration of the process, so that one is published while it is still empty,
// and they use its sections as these arrive. A later one is published when it is whole.
bool CZPEXBackgroundLoader::LoadConfigFile()
{
    const CExecutionTimeTrace timer(L"CZPEXBackgroundLoader::LoadConfigFile");
    const bool publishEmpty = g_firstLoad.exchange(false);

    // Whoever waits for a failed attempt is woken only when there is a next one to turn to, or none will come.
    RefPtr<ConfigurationHolder> attempt;
    const auto abandonAttempt = [&] {
        if (attempt && !attempt->IsFullyLoaded())
            attempt->Abandon();
    };
    const ScopeExit abandonLast(abandonAttempt);

    for (const Source source : {Source::SharedSection, Source::DataFolder, Source::InstallFolder}) {
        const ConfigurationPair pair = MakeEmptyPair();
        if (publishEmpty)
            m_control->SetConfiguration(pair);
        abandonAttempt();
        attempt = pair.configuration;

        if (ReadSource(source, pair)) {
            m_control->SetConfiguration(pair);
            return true;
        }
    }

    m_callback->OnError(m_id, ScanError::General, L"Invalid Config file - cannot load");
    Trace(Severity::Error, L"No configuration could be loaded; the last file tried was {}", m_installFolderPath);
    ReportErrorEvent(ERROR_FILE_NOT_FOUND, L"ZPEXLib");
    return false;
}

ConfigurationPair CZPEXBackgroundLoader::MakeEmptyPair() const
{
    ConfigurationPair pair{MakeObject<ConfigurationHolder>(), MakeObject<IndicatorsDataHolder>()};
    pair.configuration->m_bLiveMode = !m_control->IsTestMode();
    pair.configuration->m_stopEvent = m_control->StopEvent();
    return pair;
}

bool CZPEXBackgroundLoader::ReadSource(Source source, const ConfigurationPair& pair) const
{
    if (source == Source::SharedSection) {
        if (!ConfigurationMgr::LoadConfigFromMemoryFile(*pair.configuration, *pair.indicators))
            return false;
        Trace(Severity::Information, L"Loaded the configuration from shared memory");
        return true;
    }

    const std::wstring& path = source == Source::DataFolder ? m_dataFolderPath : m_installFolderPath;
    if (!ConfigurationMgr::LoadConfigFile(path, *pair.configuration, *pair.indicators))
        return false;
    Trace(Severity::Information, L"Loaded the configuration from {}", path);
    return true;
}

} // namespace hexpane
