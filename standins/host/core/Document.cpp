/*
 * Serves a document's URL, text and frames from values it was given. Frames are reached in steps:
 * the document makes a collection, the collection makes a subframe for an index, and the subframe
 * gives the document inside it. The collection and subframe are fixed once made.
 */
#include "standins/host/core/Document.h"

#include "base/diagnostics/Guard.h"
#include "base/platform/Bstr.h"
#include "frame/OutParameter.h"

namespace hexpane::standin {
namespace {

class SubFrame final : public CObject<IHostSubFrame> {
public:
    explicit SubFrame(RefPtr<IHostDocument> document) : m_document(std::move(document)) {}

    HRESULT GetDocument(IHostDocument** document) override { return CopyOut(m_document, document); }

private:
    const RefPtr<IHostDocument> m_document;
};

class FrameCollection final : public CObject<IHostFrameCollection> {
public:
    explicit FrameCollection(std::vector<RefPtr<IHostDocument>> documents) : m_documents(std::move(documents)) {}

    HRESULT GetCount(uint32_t* count) override { return CopyOut(static_cast<uint32_t>(m_documents.size()), count); }

    HRESULT GetItem(uint32_t index, IHostSubFrame** frame) override
    {
        if (index >= m_documents.size())
            return E_INVALIDARG;
        // Each call makes a new subframe, so two requests for the same index give different
        // objects that lead to the same document.
        return Guarded(E_OUTOFMEMORY, [&] { return CopyOut(MakeObject<SubFrame>(m_documents[index]), frame); });
    }

private:
    const std::vector<RefPtr<IHostDocument>> m_documents;
};

} // namespace

HRESULT Document::GetURL(BSTR* url)
{
    return CopyToBstr(m_url, url);
}

HRESULT Document::GetPageText(BSTR* text)
{
    return CopyToBstr(m_text, text);
}

HRESULT Document::GetFrames(IHostFrameCollection** frames)
{
    // The collection gets its own copy of the list, so it keeps its count and items whatever
    // happens to the document later.
    return Guarded(E_OUTOFMEMORY, [&] { return CopyOut(MakeFrameCollection(m_frames), frames); });
}

HRESULT Document::IsAvailable(uint32_t* available)
{
    return CopyOut(1, available);
}

RefPtr<IHostFrameCollection> MakeFrameCollection(std::vector<RefPtr<IHostDocument>> documents)
{
    return MakeObject<FrameCollection>(std::move(documents));
}

} // namespace hexpane::standin
