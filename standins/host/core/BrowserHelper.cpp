/*
 * Answers questions about URL flags and the shared object module, and passes form reports to the
 * sinks registered for a browser instance. A report is a nest of small objects, from the list of
 * forms down to single field indices; none of them changes once made, so they need no lock. The
 * two maps and the module pointer are shared between threads and are touched only under the
 * service's lock. Sinks are called from a copy of their list, after that lock has been left.
 */
#include "standins/host/core/BrowserHelper.h"

#include "base/diagnostics/Guard.h"
#include "frame/OutParameter.h"
#include "standins/host/core/ProductLibraries.h"

#include <mutex>

namespace hexpane::standin {
namespace {

using Objects = std::vector<RefPtr<IObjectBase>>;

class ObjectList final : public CObject<IHostObjectList> {
public:
    explicit ObjectList(Objects items) : m_items(std::move(items)) {}

    HRESULT GetCount(uint32_t* count) override { return CopyOut(static_cast<uint32_t>(m_items.size()), count); }

    HRESULT GetItem(uint32_t index, IObjectBase** item) override
    {
        // The count is one past the last index: with two items, 0 and 1 are valid and 2 gives
        // E_INVALIDARG.
        return index < m_items.size() ? CopyOut(m_items[index], item) : E_INVALIDARG;
    }

private:
    const Objects m_items;
};

class Field final : public CObject<IHostFormField> {
public:
    explicit Field(uint32_t index) : m_index(index) {}

    HRESULT GetIndex(uint32_t* index) override { return CopyOut(m_index, index); }

private:
    const uint32_t m_index;
};

class Form final : public CObject<IHostForm> {
public:
    // The list is made once, so each GetFields call hands out the same object.
    explicit Form(Objects fields) : m_fields(MakeObject<ObjectList>(std::move(fields))) {}

    HRESULT GetFields(IHostObjectList** fields) override { return CopyOut(m_fields, fields); }

private:
    const RefPtr<IHostObjectList> m_fields;
};

class Forms final : public CObject<IHostForms> {
public:
    explicit Forms(Objects forms) : m_forms(MakeObject<ObjectList>(std::move(forms))) {}

    HRESULT GetForms(IHostObjectList** forms) override { return CopyOut(m_forms, forms); }

private:
    const RefPtr<IHostObjectList> m_forms;
};

class UrlFlags final : public CObject<IUrlFlags> {
public:
    explicit UrlFlags(uint32_t flags) : m_flags(flags) {}

    HRESULT GetFlags(uint32_t* flags) override { return CopyOut(m_flags, flags); }

private:
    const uint32_t m_flags;
};

} // namespace

// Keeps the order of the input. For {{3, 5}, {}} the first form has two fields, of which item 0
// has the index 3 and item 1 the index 5, and the second form has an empty list.
RefPtr<IHostForms> MakeForms(const FormFields& forms)
{
    Objects made;
    for (const std::vector<uint32_t>& indices : forms) {
        Objects fields;
        for (const uint32_t index : indices)
            fields.emplace_back(MakeObject<Field>(index));
        made.emplace_back(MakeObject<Form>(std::move(fields)));
    }
    return MakeObject<Forms>(std::move(made));
}

void BrowserHelper::SetUrlFlags(const std::wstring& url, uint32_t flags)
{
    const std::scoped_lock lock(m_lock);
    m_urlFlags[url] = flags;
}

void BrowserHelper::SetSharedObjectModule(RefPtr<ISharedObjectModule> module)
{
    const std::scoped_lock lock(m_lock);
    // After the swap the parameter holds the old module and lets go of it only once the lock is
    // released, so no foreign Release runs under the lock.
    std::swap(m_sharedObjects, module);
}

std::vector<RefPtr<IFormSink>> BrowserHelper::FormSinks(InstanceId instance) const
{
    std::vector<RefPtr<IFormSink>> sinks;
    const std::scoped_lock lock(m_lock);
    // A multimap keeps entries with equal keys in the order of insertion, so the sinks come out in
    // the order in which they registered.
    for (auto [entry, end] = m_formSinks.equal_range(instance); entry != end; ++entry)
        sinks.push_back(entry->second);
    return sinks;
}

void BrowserHelper::ReportForms(InstanceId instance, const FormFields& forms) const
{
    const RefPtr<IHostForms> report = MakeForms(forms);
    // The loop runs over a copy, so a sink may register or unregister from within its call. One
    // that is removed during the loop still gets this report.
    for (const RefPtr<IFormSink>& sink : FormSinks(instance))
        sink->OnFormsReady(report.Get());
}

HRESULT BrowserHelper::GetSharedObjectModule(ISharedObjectModule** module)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        const std::scoped_lock lock(m_lock);
        // Made on the first request, unless one was set before, and then kept. The lock is held
        // throughout, so two threads can't each make one. If nothing could be made, the pointer
        // stays null and the next call tries again.
        if (!m_sharedObjects)
            m_sharedObjects = CreateProductObject<ISharedObjectModule>(kSharedObjectModuleName, kSharedObjectModuleId);
        return m_sharedObjects ? CopyOut(m_sharedObjects, module) : E_FAIL;
    });
}

HRESULT BrowserHelper::RegisterFormSink(InstanceId instance, IFormSink* sink)
{
    if (!sink)
        return E_INVALIDARG;

    return Guarded(E_OUTOFMEMORY, [&] {
        const std::scoped_lock lock(m_lock);
        // Duplicates are not filtered out: a sink that registers twice for an instance is called
        // twice for each report.
        m_formSinks.emplace(instance, sink);
        return S_OK;
    });
}

HRESULT BrowserHelper::UnregisterFormSink(InstanceId instance, IFormSink* sink)
{
    const RefPtr<IFormSink> kept = sink; // so that its last Release comes after the lock
    const std::scoped_lock lock(m_lock);
    const auto matches = [&](const auto& entry) { return entry.first == instance && entry.second == kept; };
    // Removes every entry for the pair, so one call also undoes a double registration.
    return std::erase_if(m_formSinks, matches) ? S_OK : E_FAIL;
}

HRESULT BrowserHelper::GetUrlFlags(const wchar_t* url, IUrlFlags** flags)
{
    if (!url)
        return E_INVALIDARG;

    return Guarded(E_OUTOFMEMORY, [&] {
        const std::scoped_lock lock(m_lock);
        const auto known = m_urlFlags.find(url);
        // An unknown URL is no error but gets an object with the flags 0. The text must match
        // exactly, as nothing normalises case or a trailing slash.
        return CopyOut(MakeObject<UrlFlags>(known == m_urlFlags.end() ? 0 : known->second), flags);
    });
}

} // namespace hexpane::standin
