#include "base/platform/CriticalSection.h"
#include "standins/runtime/StandInLibrary.h"
#include "standins/runtime/qzSet/Key.h"
#include "standins/runtime/qzSet/Watch.h"

#include <map>
#include <mutex>

namespace hexpane::standin {
namespace {

std::wstring KeyPath(const wchar_t* path)
{
    std::wstring trimmed = path ? path : L"";
    trimmed.erase(trimmed.find_last_not_of(L'\\') + 1);
    return trimmed;
}

std::wstring UserPath(const wchar_t* user, const wchar_t* path = nullptr)
{
    return L"USERS\\" + KeyPath(user) + L'\\' + KeyPath(path);
}

class Manager : public CObject<ISettingsStore> {
public:
    HRESULT CreateKey(const wchar_t* path, ISettingsKey** key) override
    {
        if (const HRESULT opened = OpenKey(path, key); opened != kSettingNotFound || !m_root)
            return opened;
        return Guarded(kOutOfMemory, [&] {
            std::unique_ptr<Node> node = m_root->Create(KeyPath(path));
            if (!node)
                return E_ACCESSDENIED;
            *key = MakeObject<Key>(std::move(node)).Detach();
            return kSettingsKeyCreated;
        });
    }

    HRESULT OpenKey(const wchar_t* path, ISettingsKey** key) override
    {
        *key = nullptr;
        return WithNode(path, [&](std::unique_ptr<Node> node) {
            *key = MakeObject<Key>(std::move(node)).Detach();
            return kOk;
        });
    }

    HRESULT OpenEnumerator(const wchar_t* path, ISettingsEnumerator** subkeys) override
    {
        *subkeys = nullptr;
        return WithNode(path, [&](std::unique_ptr<Node> node) {
            *subkeys = MakeObject<Enumerator>(node->SubkeyNames()).Detach();
            return kOk;
        });
    }

    HRESULT CreateUserKey(const wchar_t* user, const wchar_t* path, ISettingsKey** key) override
    {
        return Guarded(kOutOfMemory, [&] { return CreateKey(UserPath(user, path).c_str(), key); });
    }

    HRESULT OpenUserKey(const wchar_t* user, const wchar_t* path, ISettingsKey** key) override
    {
        return Guarded(kOutOfMemory, [&] { return OpenKey(UserPath(user, path).c_str(), key); });
    }

    HRESULT CreateUserStore(const wchar_t* user) override
    {
        return CreateUserKey(user, L"", RefPtr<ISettingsKey>().Put());
    }
    HRESULT OpenUserStore(const wchar_t* user) override { return OpenUserKey(user, L"", RefPtr<ISettingsKey>().Put()); }

    // Every write takes effect at once.
    HRESULT Commit(ISettingsKey* key, uint32_t) override { return key ? kOk : kBadArgument; }

    HRESULT DeleteKey(const wchar_t* path, uint32_t) override
    {
        return WithNode(path,
                        [&](std::unique_ptr<Node>) { return m_root->Delete(KeyPath(path)) ? kOk : E_ACCESSDENIED; });
    }

    HRESULT RegisterChangeNotification(const wchar_t* path, uint32_t, uint32_t, ISettingsChangeCallback* callback,
                                       uint32_t, uint32_t* cookie) override
    {
        if (!path || !callback || !cookie)
            return kBadArgument;

        const auto watch = [&](std::unique_ptr<Node> node) {
            auto made = std::make_unique<Watch>(std::move(node), path, callback);
            const std::scoped_lock lock(m_lock);
            m_watches.emplace(++m_lastCookie, std::move(made));
            *cookie = m_lastCookie;
            return kOk;
        };
        // A key that does not exist yet is watched through the whole tree.
        const HRESULT result = WithNode(path, watch);
        return result == kSettingNotFound ? WithNode(L"", watch) : result;
    }

    HRESULT UnregisterChangeNotification(uint32_t cookie) override
    {
        // A watch waits for its callback when it goes, which must happen outside the lock.
        decltype(m_watches)::node_type ended;
        const std::scoped_lock lock(m_lock);
        ended = m_watches.extract(cookie);
        return ended ? kOk : kSettingNotFound;
    }

protected:
    std::unique_ptr<Node> m_root;

private:
    void* FindInterface(const GUID& iid) override
    {
        return CObject::FindInterface(iid == ISettingsManager::kIid ? kIid : iid);
    }

    template <class Use>
    HRESULT WithNode(const wchar_t* path, Use use)
    {
        return Guarded(kOutOfMemory, [&] {
            std::unique_ptr<Node> node = m_root ? m_root->Open(KeyPath(path)) : nullptr;
            return node ? use(std::move(node)) : kSettingNotFound;
        });
    }

    CriticalSection m_lock;
    std::map<uint32_t, std::unique_ptr<Watch>> m_watches;
    uint32_t m_lastCookie = 0;
};

class SharedManager final : public Manager {
public:
    static constexpr GUID kClassId = kSettingsManagerClass;

    HRESULT FinalConstruct() override
    {
        m_root = OpenRegistryTree();
        return m_root ? kOk : E_FAIL;
    }

    HRESULT OpenFile(const wchar_t*, uint32_t, uint32_t) override { return E_NOTIMPL; }
};

class DataManager final : public Manager {
public:
    static constexpr GUID kClassId = kSettingsDataManagerClass;

    HRESULT OpenFile(const wchar_t* path, uint32_t, uint32_t) override
    {
        return Guarded(E_FAIL, [&] {
            m_root = OpenFileTree(path);
            return m_root ? kOk : E_FAIL;
        });
    }
};

} // namespace

extern "C" HRESULT GetFactory(const GUID* classId, IObjectFactory** factory)
{
    return GetFactoryOf<SharedManager, DataManager>(classId, factory);
}

} // namespace hexpane::standin
