#pragma once

#include "frame/HostAccess.h"
#include "ratings/instance/WGInstance.h"
#include "ratings/provider/Lookup.h"
#include "ratings/provider/RatingCollection.h"
#include "ratings/provider/WGRatingProvider.h"
#include "standins/host/core/Host.h"
#include "tests/ratings/FakeSharedObjects.h"
#include "tests/ratings/RatingAnswers.h"
#include "tests/ratings/ScriptedRatingService.h"

#include <gmock/gmock.h>

namespace hexpane::test {

// As the provider would hand it over.
inline RefPtr<IRatingCollection> CollectionOf(standin::SiteRating rating)
{
    rating.lifetime = 0;
    const auto lookup = MakeObject<CLookup>();
    lookup->AddURL(L"");
    lookup->ParseReply(standin::MakeRatingsMessage(kNoRatingRequest, {&rating, 1}).Get());
    RefPtr<IRatingCollection> collection;
    BuildRatingCollection(*lookup, collection.Put());
    return collection;
}

// A host with one tab, as the process's host.
class HostWithTab {
public:
    static constexpr InstanceId kTab = 5;

    explicit HostWithTab(BrowserKind kind = BrowserKind::FirstDom) : host(MakeObject<standin::Host>(kind))
    {
        host->Settings().Install();
        host->Helper().SetSharedObjectModule(sharedObjects);
        AcquireProcessHost(host.Get());
    }

    ~HostWithTab()
    {
        host->CloseTab(kTab);
        ReleaseProcessHost();
    }

    const RefPtr<standin::Host> host;
    const RefPtr<FakeSharedObjects> sharedObjects = MakeObject<FakeSharedObjects>();
    standin::Tab& tab = host->OpenTab(kTab);
};

// The same with the provider, its service, and an instance that the test initialises.
class TabWithInstance : public HostWithTab {
public:
    explicit TabWithInstance(BrowserKind kind = BrowserKind::FirstDom) : HostWithTab(kind)
    {
        CWGRatingProvider::Create(provider.Put());
        host->RegisterService(ISiteRatingProvider::kIid, provider.Get());
    }

    ~TabWithInstance()
    {
        host->UnregisterService(ISiteRatingProvider::kIid, provider.Get());
        provider->ShutdownService();
        instance->Uninitialize();
    }

    ScriptedRatingService service;
    RefPtr<ISiteRatingProvider> provider;
    const RefPtr<CWGInstance> instance = MakeObject<CWGInstance>();
};

} // namespace hexpane::test
