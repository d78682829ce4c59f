#include "ratings/pane/PaneProbes.h"

#include "base/diagnostics/Trace.h"
#include "frame/HostAccess.h"
#include "frame/ModuleLoader.h"

#include <hexpane/ProductModules.h>
#include <hexpane/Ratings.h>

#include <atomic>

namespace hexpane {

bool IsRatingServiceAvailable()
{
    enum class Answer { NotAsked, No, Yes };
    static std::atomic<Answer> s_answer{Answer::NotAsked};

    if (s_answer == Answer::NotAsked) {
        RefPtr<ISiteRatingProvider> provider;
        const HRESULT result = QueryHostService(provider, ProcessHost());
        if (!provider)
            Trace(Severity::Error, L"There is no rating provider: {}", Hex(result));
        s_answer = provider ? Answer::Yes : Answer::No;
    }
    return s_answer == Answer::Yes;
}

bool QueryPasswordModuleFlag()
{
    RefPtr<IPasswordModule> module;
    const HRESULT result = CreateObjectFromProduct(kPasswordModuleName, IPasswordModule::kIid, module);
    if (FAILED(result) || !module) {
        Trace(Severity::Error, L"Cannot load {}: {}", kPasswordModuleName, Hex(result));
        return false;
    }
    return module->IsStoreReady();
}

} // namespace hexpane
