#pragma once

namespace hexpane {

// When the lookup server is asked about a page although nothing suspicious was found.
struct ForcedLookups {
    bool onContentLoaded = false;
    bool onAnalysisDone = false;
};

} // namespace hexpane
