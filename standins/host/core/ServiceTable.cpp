/*
 * Keeps at most one entry per id in a vector that is searched from the front. Add and Remove call
 * Get and Set while they hold the lock, so that has to be re-entrant. References that may be the
 * last are kept in locals declared before the lock, which lets an object's destructor run
 * unlocked.
 */
#include "standins/host/core/ServiceTable.h"

#include <algorithm>
#include <mutex>

namespace hexpane::standin {

void ServiceTable::Set(const GUID& id, IObjectBase* service)
{
    RefPtr<IObjectBase> replaced; // released after the lock
    const std::scoped_lock lock(m_lock);
    // Null leaves the entry in place without a service. Get then treats the id like an unknown
    // one, and Add can fill it again.
    if (const auto entry = std::ranges::find(m_entries, id, &Entry::id); entry != m_entries.end())
        replaced = std::exchange(entry->service, service);
    else
        m_entries.push_back({id, service});
}

HRESULT ServiceTable::Add(const GUID& id, IObjectBase* service)
{
    if (!service)
        return E_INVALIDARG;
    const std::scoped_lock lock(m_lock);
    if (Get(id))
        return E_FAIL;
    Set(id, service);
    return S_OK;
}

HRESULT ServiceTable::Remove(const GUID& id, IObjectBase* service)
{
    const RefPtr<IObjectBase> kept = service; // so that its last Release comes after the lock
    const std::scoped_lock lock(m_lock);
    // Only the object that holds the id can be withdrawn, not another's service.
    if (!service || Get(id) != kept)
        return E_FAIL;
    Set(id, nullptr);
    return S_OK;
}

void ServiceTable::Clear()
{
    std::vector<Entry> entries;
    const std::scoped_lock lock(m_lock);
    entries.swap(m_entries);
}

HRESULT ServiceTable::Find(const GUID& id, void** service) const
{
    if (!service)
        return E_INVALIDARG;
    // A counted copy, so the object outlives a concurrent Remove while Query calls it without the
    // lock.
    RefPtr<IObjectBase> found = Get(id);
    // An object that does not answer to the id was given as the right interface already.
    if (RefPtr<IObjectBase> exact = Query<IObjectBase>(found, id))
        found = std::move(exact);
    *service = found.Detach();
    // Detach has handed the reference to the caller, who must release it.
    return *service ? S_OK : E_NOINTERFACE;
}

RefPtr<IObjectBase> ServiceTable::Get(const GUID& id) const
{
    const std::scoped_lock lock(m_lock);
    const auto entry = std::ranges::find(m_entries, id, &Entry::id);
    return entry == m_entries.end() ? nullptr : entry->service;
}

} // namespace hexpane::standin
