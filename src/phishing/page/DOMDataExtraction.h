#pragma once

#include "base/platform/Cancellation.h"
#include "phishing/page/PageAnalysisData.h"
#include "phishing/page/PageDomData.h"
#include "phishing/page/UrlCacheEntry.h"

#include <cstdint>
#include <string>

namespace hexpane {

struct IHostDocument;

// Turns a page into the record that the indicators read. No exception leaves these operations.
//
//     browser's thread                                    worker thread
//     document ---- WalkDocument ---------+
//                                         +-- PageDomData ---- ProcessPageData ---- CPageAnalysisData
//     string of the collection script ----+
class DOMDataExtraction {
public:
    // Copies what the analysis needs from the document. False without a document, for the browser kind whose pages
    // come as collected strings, and after an exception; what was copied until then stays.
    bool WalkDocument(uint32_t browserKind, IHostDocument* document, bool testMode, PageDomData& input,
                      const UrlData& pageUrl);

    // The document's URL in lower case. When it cannot be read, the text is left as it was.
    static bool ReadDocumentURL(IHostDocument* document, std::wstring& url);

    // Fills a new page record, whose configuration and URL the caller has set. The input's texts are used up. False
    // after a stop, a malformed string or an exception; what was filled until then stays, and can be evaluated.
    static bool ProcessPageData(PageDomData& input, const Configuration& configuration, CPageAnalysisData& page,
                                const UrlData& pageUrl, bool testMode, Cancellation& cancellation,
                                ScriptSource scriptSource = ReadCachedScript);

private:
    bool m_bCollectedKind = false; // the last walk was asked of a browser that allows none
};

} // namespace hexpane
