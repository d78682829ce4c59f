/*
 * Keeps the instances of one plug-in in a map by id and ties their life to that of the host.
 * Initialize acquires the process-wide host, without which CreateInstance fails; Uninitialize
 * removes the instances and then gives the host back. The map is touched only under m_lock, while
 * a new instance is initialised outside it. Derived classes add their own start and stop around
 * Initialize and Uninitialize and reach instances through FindInstance.
 */
#pragma once

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/CriticalSection.h"
#include "frame/HostAccess.h"
#include "frame/ObjectBase.h"

#include <map>
#include <mutex>

namespace hexpane {

// What the two plug-in objects share: they hold the host, and one Instance (an IPluginInstance) for each browser
// instance.
template <class Instance>
class CPluginImpl : public CObject<IPluginObject> {
public:
    HRESULT Initialize(IPluginHost* host) override
    {
        // S_FALSE still counts as success, so a derived Initialize carries on after a repeated
        // call. The flag is set only on success, so a failed call can be repeated.
        if (m_initialized)
            return S_FALSE;
        const HRESULT result = AcquireProcessHost(host);
        m_initialized = SUCCEEDED(result);
        return result;
    }

    HRESULT Uninitialize() override
    {
        if (!m_initialized)
            return S_FALSE;
        // The instances go first, while the host is still held.
        RemoveAllInstances();
        ReleaseProcessHost();
        m_initialized = false;
        return S_OK;
    }

    HRESULT CreateInstance(InstanceId id) override { return ProcessHost() ? AddInstance(id) : E_FAIL; }
    HRESULT DestroyInstance(InstanceId id) override { return RemoveInstance(id); }

protected:
    // The counted reference keeps the instance alive after the lock is released, even if another
    // thread removes it.
    RefPtr<Instance> FindInstance(InstanceId id)
    {
        const std::scoped_lock lock(m_lock);
        const auto found = m_instances.find(id);
        return found == m_instances.end() ? nullptr : found->second;
    }

private:
    // A host that forgets Uninitialize must not be left with the plug-in's threads and services, and an instance made
    // on the strength of the other plug-in's host must not stay subscribed.
    void FinalRelease() override
    {
        Uninitialize();
        // Uninitialize returns early if this plug-in never acquired the host itself, so its
        // instances are removed here. After a full Uninitialize the map is empty and this does
        // nothing.
        RemoveAllInstances();
    }

    HRESULT AddInstance(InstanceId id)
    {
        RefPtr<Instance> instance;
        {
            const std::scoped_lock lock(m_lock);
            // A duplicate id leaves the existing instance as it is, without a second Initialize.
            if (m_instances.contains(id)) {
                Trace(Severity::Error, L"Instance {} exists already", id);
                return S_OK;
            }
            if (!Guarded([&] { instance = m_instances.emplace(id, MakeObject<Instance>()).first->second; })) {
                Trace(Severity::Error, L"Cannot create instance {}", id);
                return E_OUTOFMEMORY;
            }
        }

        const HRESULT result = Guarded(OnException{E_OUTOFMEMORY, E_FAIL}, [&] { return instance->Initialize(id); });
        // Anything but S_OK, even S_FALSE, takes the instance out again.
        if (result != S_OK) {
            Trace(Severity::Error, L"Cannot initialise instance {}: {}", id, Hex(result));
            const std::scoped_lock lock(m_lock);
            // The lock was free during Initialize, so the id may by now belong to a newer
            // instance, which must stay.
            if (FindInstance(id) == instance)
                RemoveInstance(id);
        }
        return result;
    }

    HRESULT RemoveInstance(InstanceId id)
    {
        std::unique_lock lock(m_lock);
        // Extracting the node lets only one caller uninitialise the instance, and keeps it alive
        // until this method returns. It is out of the map even if its Uninitialize fails.
        const auto entry = m_instances.extract(id);
        lock.unlock();

        if (!entry) {
            Trace(Severity::Warning, L"There is no instance {}", id);
            return S_OK;
        }
        if (!Guarded([&] { entry.mapped()->Uninitialize(); })) {
            Trace(Severity::Error, L"Cannot uninitialise instance {}", id);
            return E_FAIL;
        }
        return S_OK;
    }

    void RemoveAllInstances()
    {
        const std::scoped_lock lock(m_lock);
        while (!m_instances.empty()) {
            // The id is copied because its node goes with the removal. Every round shortens the
            // map, so the loop ends.
            const InstanceId id = m_instances.begin()->first;
            Trace(Severity::Error, L"Instance {} was never destroyed", id);
            RemoveInstance(id);
        }
    }

    // Has to be re-entrant: AddInstance and RemoveAllInstances call methods that lock it again.
    CriticalSection m_lock;
    std::map<InstanceId, RefPtr<Instance>> m_instances;
    std::atomic<bool> m_initialized{false};
};

} // namespace hexpane
