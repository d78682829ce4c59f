#pragma once

#include "phishing/engine/ConfigurationPair.h"
#include "phishing/engine/EngineInterfaces.h"

#include <hexpane/Runtime.h>

#include <string>
#include <string_view>

namespace hexpane {

class CZPEXControl;

// The thread that loads the configuration, and again whenever the product announces a new one. It ends on the control's
// stop event and after a load that failed. It holds no reference: the control waits for its end.
class CZPEXBackgroundLoader final : public qzThread {
public:
    // Starts the thread. Throws std::bad_alloc.
    HRESULT Init(CZPEXControl* control, uint64_t id, std::wstring_view installFolder, std::wstring_view dataFolder,
                 std::wstring_view fileName, IZPEXControlCallback* callback);

private:
    enum class Source { SharedSection, DataFolder, InstallFolder };

    uint32_t Run() override;
    void FollowReloads();
    bool OpenReloadEvent(qzEvent& event) const;

    bool LoadConfigFile();
    ConfigurationPair MakeEmptyPair() const;
    bool ReadSource(Source source, const ConfigurationPair& pair) const;

    CZPEXControl* m_control = nullptr;
    uint64_t m_id = 0;
    std::wstring m_dataFolderPath;
    std::wstring m_installFolderPath;
    IZPEXControlCallback* m_callback = nullptr;
};

} // namespace hexpane
