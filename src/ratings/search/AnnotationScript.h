#pragma once

#include <hexpane/Ratings.h>

#include <string>

namespace hexpane {

struct AnnotationScript {
    std::wstring text; // until it is loaded, the name of its file in the shared-object module
    bool loaded = false;
};

// Joins the scripts that every annotated page gets and the engine's own. It fails when any of them cannot be had.
HRESULT BuildAnnotationScript(IAnnotationData* entry, std::wstring& text);

} // namespace hexpane
