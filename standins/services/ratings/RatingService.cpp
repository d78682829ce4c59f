// The site-rating service: RatingService [--log] [FILE]
//
// It answers from FILE, by default the ratings.json beside it.
//
// Nothing in a request says whether it begins with a request text. This service takes a single text for a URL, and the
// first of several for the request text, so whoever asks it for a list has to give one.
//
// With --log it prints a line for each request: the number of URLs that it rates, then every text of the request in
// the order sent, each after a blank. A page's rating and a list with its request text:
//
//     1 http://a.test/
//     2 http://search.test/?q=a http://a.test/ http://b.test/
//
// So N URLs are followed by N texts, or by N + 1 when the first is the request text. The texts are printed as they
// came. They are URLs, which in practice hold no blank, so a blank before a text and a blank or the line's end after it
// mark it off; an empty text leaves two blanks in a row.

#include "base/diagnostics/Guard.h"
#include "base/platform/CriticalSection.h"
#include "base/platform/Module.h"
#include "base/platform/Path.h"
#include "base/text/StringUtilities.h"
#include "frame/ObjectBase.h"
#include "frame/VariantArrays.h"
#include "standins/services/Service.h"
#include "standins/services/ratings/RatingsFile.h"

#include <hexpane/Runtime.h>

#include <mutex>

namespace hexpane::standin {
namespace {

using namespace rating_service;

class Posting final : public qzRefCounted {
public:
    Posting(IChannelPeer* peer, RefPtr<IObjectBase> message) : m_peer(peer), m_message(std::move(message)) {}

    void Destroy() override { delete this; }
    void Run(HANDLE) override { m_peer->Post(kRatingsSink, m_message.Get()); }

private:
    const RefPtr<IChannelPeer> m_peer;
    const RefPtr<IObjectBase> m_message;
};

RefPtr<IObjectBase> MakeMessage(uint32_t id, std::span<const SiteRating> ratings, Delivery delivery)
{
    if (delivery == Delivery::NoArray)
        return MakeTextItem(L"no array");

    auto message = MakeRatingsMessage(id, delivery == Delivery::NoRatings ? ratings.first(0) : ratings);
    for (uint32_t i = kFirstRating; delivery == Delivery::Garbled && i < message->GetCount(); ++i)
        message->SetText(i, L"garbled");
    return message;
}

// A client still waits for the requests that an earlier run of the service has lost, and would refuse their ids. So
// ids start from the clock, in steps of 10 microseconds, which no run can keep up with.
uint32_t FirstRequestId()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return static_cast<uint32_t>((uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime) / 100);
}

class RatingService final : public CObject<IChannelHandler> {
public:
    RatingService(RatingsFile file, bool log) : m_file(std::move(file)), m_log(log) { m_poster.Start(); }

    HRESULT OnCommand(IChannelPeer* peer, const GUID& commandId, IObjectBase* request, IObjectBase** reply) override
    {
        return Guarded(E_OUTOFMEMORY, [&] {
            const auto texts = ReadRequest(request);
            if (commandId != kGetRatingsCommand || texts.empty())
                return E_INVALIDARG;
            *reply = MakeAnswer(Take(peer, texts)).Detach();
            return S_OK;
        });
    }

private:
    uint32_t Take(IChannelPeer* peer, std::span<const std::wstring> texts)
    {
        const auto urls = texts.subspan(texts.size() > 1 ? 1 : 0);
        std::vector<SiteRating> ratings;
        Delivery delivery = Delivery::Normal;
        for (const std::wstring& url : urls) {
            RatingsFile::Entry entry = m_file.Find(url);
            ratings.push_back(std::move(entry.rating));
            delivery = std::max(delivery, entry.delivery);
        }

        const std::scoped_lock lock(m_lock);
        if (m_log) {
            std::string line = std::to_string(urls.size());
            for (const std::wstring& text : texts)
                line += ' ' + StringUtilities::WideToUtf8(text);
            PrintLine(line);
        }
        m_lastId = std::max(m_lastId + 1, 1U);
        m_waiting.emplace_back(new Posting(peer, MakeMessage(m_lastId, ratings, delivery)));
        if (delivery != Delivery::Late) {
            for (const auto& posting : std::exchange(m_waiting, {}))
                m_poster.Queue(posting.Get());
        }
        return m_lastId;
    }

    const RatingsFile m_file;
    const bool m_log;
    CriticalSection m_lock;
    uint32_t m_lastId = FirstRequestId();
    std::vector<RefPtr<Posting>> m_waiting;
    qzWorkerThread m_poster;
};

} // namespace
} // namespace hexpane::standin

int wmain(int argc, wchar_t** argv)
{
    using namespace hexpane;

    const bool log = argc > 1 && argv[1] == std::wstring_view(L"--log");
    const auto files = std::span(argv, argc).subspan(log ? 2 : 1);
    if (files.size() > 1) {
        std::fputs("usage: RatingService [--log] [FILE]\n", stderr);
        return 2;
    }

    std::wstring path;
    try {
        path = files.empty() ? JoinPath(SplitPath(ModulePath(nullptr)).folder, L"ratings.json") : files.front();
        const auto service = MakeObject<standin::RatingService>(standin::RatingsFile(path), log);
        return standin::ServeChannel(rating_service::kChannelName, service.Get());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Cannot serve the ratings of %ls: %s\n", path.c_str(), error.what());
        return 1;
    }
}
