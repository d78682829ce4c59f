/*
 * Joins the scripts of an entry into one text, the common ones first and the engine's own after
 * them. Both groups go through AppendScripts, which is given their getters as member pointers and
 * so treats them alike.
 */
#include "ratings/search/AnnotationScript.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Bstr.h"
#include "base/platform/Errors.h"
#include "ratings/search/AnnotationDataImpl.h"

namespace hexpane {
namespace {

using CountGetter = HRESULT (IAnnotationData::*)(uint32_t*);
using ScriptGetter = HRESULT (IAnnotationData::*)(uint32_t, BSTR*, uint8_t*);

HRESULT AppendScripts(IAnnotationData& entry, CountGetter getCount, ScriptGetter getScript, std::wstring& text)
{
    uint32_t count = 0;
    if (FAILED((entry.*getCount)(&count)))
        return S_OK;

    for (uint32_t i = 0; i < count; ++i) {
        Bstr script;
        uint8_t loaded = 0;
        // An empty script counts as a failure even when the call succeeded.
        if (const HRESULT result = (entry.*getScript)(i, script.Put(), &loaded); FAILED(result) || script.IsEmpty()) {
            Trace(Severity::Error, L"Cannot get annotation script {}: {}", i, Hex(result));
            return AsFailure(result);
        }
        if (loaded) {
            text += script.View();
            continue;
        }

        // GetScript has already tried to load this file and keeps quiet about a failure. Reading
        // it once more yields the error code; an empty file adds nothing and is no error.
        std::wstring content;
        if (const HRESULT result = CAnnotationDataImpl::ReadScriptFile(script.CStr(), content); FAILED(result))
            return result;
        text += content;
    }
    return S_OK;
}

} // namespace

HRESULT BuildAnnotationScript(IAnnotationData* entry, std::wstring& text)
{
    if (!entry)
        return E_INVALIDARG;

    // A later failure can leave text partly filled, so it is of use only after a success.
    text.clear();
    return Guarded(E_OUTOFMEMORY, [&] {
        const HRESULT result =
            AppendScripts(*entry, &IAnnotationData::GetCommonScriptCount, &IAnnotationData::GetCommonScript, text);
        if (FAILED(result))
            return result;
        return AppendScripts(*entry, &IAnnotationData::GetScriptCount, &IAnnotationData::GetScript, text);
    });
}

} // namespace hexpane
