/*
 * Holds the annotation data of one engine and hands out its scripts, each of which starts as a
 * text or as a file name. A script known by its file name is read from the shared-object module
 * when GetScript first asks for it, and the text then replaces the name under m_lock. The
 * description is const, so the methods that use only it take no lock. The scripts common to all
 * engines sit in another object of this class, to which the two methods for common scripts pass
 * the call on.
 */
#include "ratings/search/AnnotationDataImpl.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Bstr.h"
#include "base/platform/Errors.h"
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "frame/OutParameter.h"
#include "ratings/search/SharedObjects.h"

#include <algorithm>

namespace hexpane {

HRESULT CAnnotationDataImpl::CreateCommon(std::vector<AnnotationScript> scripts, IAnnotationData** common)
{
    return Guarded(E_OUTOFMEMORY,
                   [&] { return CopyOut(MakeObject<CAnnotationDataImpl>(Description(), std::move(scripts)), common); });
}

HRESULT CAnnotationDataImpl::CreateEntry(Description description, AnnotationScript script, IAnnotationData** entry)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        std::vector<AnnotationScript> scripts;
        if (!script.text.empty())
            scripts.push_back(std::move(script));
        return CopyOut(MakeObject<CAnnotationDataImpl>(std::move(description), std::move(scripts)), entry);
    });
}

CAnnotationDataImpl::CAnnotationDataImpl(Description description, std::vector<AnnotationScript> scripts)
    : m_description(std::move(description)), m_scripts(std::move(scripts))
{}

HRESULT CAnnotationDataImpl::ReadScriptFile(const wchar_t* name, std::wstring& text)
{
    text.clear();
    if (!name)
        return E_INVALIDARG;

    return Guarded(E_OUTOFMEMORY, [&] {
        RefPtr<ISharedObjectModule> module;
        Bstr script;
        HRESULT result = GetSharedObjectModule(module);
        if (SUCCEEDED(result))
            result = module->GetScript(name, script.Put());
        // A call that succeeds without giving a script is handled as a failure too. An empty
        // script that is not null passes.
        if (FAILED(result) || script.IsNull()) {
            Trace(Severity::Error, L"Cannot read the script {}: {}", name, Hex(result));
            return AsFailure(result);
        }
        text = script.View();
        return S_OK;
    });
}

HRESULT CAnnotationDataImpl::GetScriptCount(uint32_t* count)
{
    return CopyOut(static_cast<uint32_t>(m_scripts.size()), count);
}

HRESULT CAnnotationDataImpl::GetScript(uint32_t index, BSTR* text, uint8_t* loaded)
{
    // The size may be read before the lock is taken, because loading replaces an element in place
    // and never adds or removes one.
    if (index >= m_scripts.size() || !loaded)
        return E_INVALIDARG;

    const qzScopedLock lock(m_lock);
    AnnotationScript& script = m_scripts[index];
    if (!script.loaded && !script.text.empty()) {
        // If the file cannot be read or is empty, the name stays and a later call tries again. The
        // caller must look at loaded before it takes the text for a script.
        if (std::wstring content; SUCCEEDED(ReadScriptFile(script.text.c_str(), content)) && !content.empty())
            script = {std::move(content), true};
    }
    *loaded = script.loaded;
    return CopyToBstr(script.text, text);
}

HRESULT CAnnotationDataImpl::GetCommonScriptCount(uint32_t* count)
{
    return m_description.commonScripts ? m_description.commonScripts->GetScriptCount(count) : CopyOut(0, count);
}

HRESULT CAnnotationDataImpl::GetCommonScript(uint32_t index, BSTR* text, uint8_t* loaded)
{
    return m_description.commonScripts ? m_description.commonScripts->GetScript(index, text, loaded) : E_FAIL;
}

HRESULT CAnnotationDataImpl::GetName(BSTR* name)
{
    return CopyToBstr(m_description.name, name);
}

HRESULT CAnnotationDataImpl::MatchesSubFramePattern(const wchar_t* hostName)
{
    const std::wstring& pattern = m_description.subFramePattern;
    // wcsstr finds an empty pattern in every host name, hence the check. The comparison is
    // case-sensitive.
    return hostName && !pattern.empty() && wcsstr(hostName, pattern.c_str()) ? S_OK : S_FALSE;
}

HRESULT CAnnotationDataImpl::GetParseDelay(const wchar_t* url, uint32_t* milliseconds)
{
    if (!url || !milliseconds)
        return E_INVALIDARG;

    return Guarded(E_OUTOFMEMORY, [&] {
        CUrl parts;
        if (m_description.parseDelays.empty() || !SafeCrackUrl(parts, url, CrackDepth::Path))
            return E_FAIL;

        const std::wstring page = parts.GetHostName() + parts.GetUrlPath();
        std::vector<std::wstring> pieces;
        StringUtilities::Split(m_description.parseDelays, pieces, L',');
        // With "find.example/search;300,other.example/;50" the page find.example/search takes the
        // first piece: its semicolon is at index 19, and the text from 20 on gives 300. A piece
        // with nothing behind the semicolon is passed over.
        for (const std::wstring_view piece : pieces) {
            const size_t separator = piece.find(L';');
            // Without the lower limit, -5 would become 4294967291 in the unsigned result.
            if (piece.starts_with(page) && separator != std::wstring::npos && separator + 1 < piece.size()) {
                *milliseconds = std::max(StringUtilities::ToInt(piece.substr(separator + 1)), 0);
                return S_OK;
            }
        }
        return E_FAIL;
    });
}

} // namespace hexpane
