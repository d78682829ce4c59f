#include "phishing/server/ZPEXVerdictCache.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/hash/MD5Digest.h"
#include "base/platform/CodePage.h"
#include "base/platform/Path.h"
#include "base/text/Url.h"

#include <chrono>
#include <mutex>

namespace hexpane {
namespace {

constexpr wchar_t kCacheKey[] = L"VLX\\ZPEX";
constexpr SettingsScope kScope = SettingsScope::Machine;

CriticalSection g_openLock;

std::wstring DayName(const Clock& clock)
{
    using namespace std::chrono;
    const year_month_day date(floor<days>(sys_seconds(seconds(clock.UnixTime()))));
    return std::to_wstring(static_cast<int>(date.year())) + L'-' +
           std::to_wstring(static_cast<unsigned>(date.month())) + L'-' +
           std::to_wstring(static_cast<unsigned>(date.day()));
}

} // namespace

CZPEXVerdictCache::CZPEXVerdictCache(const Clock& clock)
    : m_today(DayName(clock)), m_dayKey(JoinPath(kCacheKey, m_today))
{}

HRESULT CZPEXVerdictCache::Init()
{
    const std::scoped_lock lock(g_openLock);
    if (m_isOpen)
        return S_OK;

    const HRESULT result = m_settings.Initialize();
    if (FAILED(result)) {
        Trace(Severity::Error, L"Cannot open the verdict cache: {}", Hex(result));
        return result;
    }
    Guarded([&] { PruneOldDays(); });
    m_isOpen = true;
    return result;
}

bool CZPEXVerdictCache::Lookup(const std::wstring& url, Verdict& verdict)
{
    return m_isOpen && Guarded(false, [&] {
               uint32_t stored = 0;
               if (m_settings.GetDword(kScope, m_dayKey.c_str(), MakeValueName(url).c_str(), stored) != S_OK)
                   return false;
               verdict = static_cast<Verdict>(stored);
               return true;
           });
}

void CZPEXVerdictCache::Store(const std::wstring& url, Verdict verdict)
{
    if (!m_isOpen)
        return;
    Guarded([&] {
        m_settings.SetDword(kScope, m_dayKey.c_str(), MakeValueName(url).c_str(), static_cast<uint32_t>(verdict));
    });
}

std::wstring CZPEXVerdictCache::MakeValueName(const std::wstring& url)
{
    MD5Digest digest;
    digest.ComputeString(ToNarrow(url, CodePage::ThreadAnsi).c_str());
    return digest.GetHexString();
}

void CZPEXVerdictCache::PruneOldDays()
{
    std::vector<std::wstring> days;
    if (FAILED(m_settings.EnumNames(kScope, kCacheKey, days)))
        return;

    for (const std::wstring& day : days) {
        if (day == m_today)
            continue;
        const std::wstring dayKey = JoinPath(kCacheKey, day);
        if (std::vector<std::wstring> names; SUCCEEDED(m_settings.EnumNames(kScope, dayKey.c_str(), names))) {
            for (const std::wstring& name : names)
                m_settings.DeleteKey(kScope, JoinPath(dayKey, name).c_str());
        }
        m_settings.DeleteKey(kScope, dayKey.c_str());
    }
}

} // namespace hexpane
