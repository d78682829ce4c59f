#pragma once

#include "frame/ObjectBase.h"
#include "ratings/search/AnnotationScript.h"
#include "ratings/search/SearchUrlRule.h"

#include <hexpane/Runtime.h>

namespace hexpane {

class vxSettingsKDX;

using SearchEngines = std::map<std::wstring, RefPtr<IAnnotationData>, std::less<>>; // by lower-case name

// The annotation entry of one search engine or, without a name, the scripts that all entries share.
class CAnnotationDataImpl final : public CObject<IAnnotationData> {
public:
    struct Description {
        std::wstring name;
        std::wstring subFramePattern;
        std::wstring parseDelays; // "host/path;milliseconds", separated by commas
        RefPtr<IAnnotationData> commonScripts;
    };

    static HRESULT CreateCommon(std::vector<AnnotationScript> scripts, IAnnotationData** common);
    // A script without a text counts as none.
    static HRESULT CreateEntry(Description description, AnnotationScript script, IAnnotationData** entry);

    static HRESULT ReadScriptFile(const wchar_t* name, std::wstring& text);

    // S_FALSE when no engine is configured. These two throw when memory is short.
    static HRESULT LoadSearchSettings(const vxSettingsKDX& store, SearchEngines& engines);
    static HRESULT LoadURLs(const vxSettingsKDX& store, const SearchEngines& engines,
                            std::vector<SearchUrlRule>& rules);

    CAnnotationDataImpl(Description description, std::vector<AnnotationScript> scripts);

    HRESULT GetScriptCount(uint32_t* count) override;
    HRESULT GetScript(uint32_t index, BSTR* text, uint8_t* loaded) override;
    HRESULT GetCommonScriptCount(uint32_t* count) override;
    HRESULT GetCommonScript(uint32_t index, BSTR* text, uint8_t* loaded) override;
    HRESULT GetName(BSTR* name) override;
    HRESULT MatchesSubFramePattern(const wchar_t* hostName) override;
    HRESULT GetParseDelay(const wchar_t* url, uint32_t* milliseconds) override;

private:
    static HRESULT LoadURList(const vxSettingsKDX& store, const std::wstring& rulePath, const SearchEngines& engines,
                              SearchUrlRule& rule);

    const Description m_description;

    qzCriticalSection m_lock; // guards the texts of the scripts; their number never changes
    std::vector<AnnotationScript> m_scripts;
};

} // namespace hexpane
