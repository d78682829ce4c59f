// A log is a file of encoded records (VariantCodec.h) in "%VLXDataDir%", named after its profile and its id.

#include "base/platform/Errors.h"
#include "base/platform/Guid.h"
#include "base/platform/Handles.h"
#include "base/platform/Path.h"
#include "frame/VariantArrays.h"
#include "standins/runtime/StandInLibrary.h"
#include "standins/runtime/VariantCodec.h"

#include <hexpane/EventLog.h>
#include <hexpane/Runtime.h>

namespace hexpane::standin {
namespace {

class Log final : public CObject<IEventLog> {
public:
    explicit Log(UniqueHandle file) : m_file(std::move(file)) {}

    HRESULT Write(IVariantArray* record) override
    {
        return Guarded(kOutOfMemory, [&] {
            std::string bytes;
            if (!record || !EncodeItem(record, bytes))
                return kBadArgument;

            // One write at the end of the file, so that the records of several writers never mix.
            OVERLAPPED atEnd{};
            atEnd.Offset = atEnd.OffsetHigh = MAXDWORD;
            DWORD written = 0;
            return WriteFile(m_file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, &atEnd)
                       ? kOk
                       : LastErrorAsFailure();
        });
    }

    HRESULT Flush(uint32_t) override { return FlushFileBuffers(m_file.Get()) ? kOk : LastErrorAsFailure(); }

    HRESULT Query(uint32_t first, uint32_t limit, IVariantArray** records) override
    {
        return Guarded(kOutOfMemory, [&] {
            std::string bytes(GetFileSize(m_file.Get(), nullptr), '\0');
            OVERLAPPED atStart{};
            DWORD read = 0;
            ReadFile(m_file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, &atStart);

            RefPtr<IVariantArray> found = MakeVariantArray();
            std::string_view rest(bytes.data(), read);
            RefPtr<IObjectBase> record;
            for (uint32_t index = 0; found && found->GetCount() < limit && DecodeItem(rest, record); ++index) {
                if (index >= first)
                    found->Append(record.Get());
            }
            *records = found.Detach();
            return *records ? kOk : kOutOfMemory;
        });
    }

private:
    const UniqueHandle m_file;
};

class LogManager final : public CObject<IEventLogManager> {
public:
    HRESULT FinalConstruct() override
    {
        m_available = qzExpandPathVariable(L"%VLXDataDir%", m_folder) &&
                      (CreateDirectoryW(m_folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        return kOk;
    }

    HRESULT IsAvailable(bool* available) override
    {
        *available = m_available;
        return kOk;
    }

    HRESULT OpenLog(const GUID& logId, IEventLog** log) override
    {
        *log = nullptr;
        return Guarded(kOutOfMemory, [&] {
            const std::wstring path = JoinPath(m_folder, qzGetInstanceName() + GuidToString(logId) + L".log");
            UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file)
                return LastErrorAsFailure();
            *log = MakeObject<Log>(std::move(file)).Detach();
            return kOk;
        });
    }

private:
    std::wstring m_folder;
    bool m_available = false;
};

} // namespace

extern "C" HRESULT GetFactory(const GUID* classId, IObjectFactory** factory)
{
    return GetFactoryOf<LogManager>(classId, factory);
}

} // namespace hexpane::standin
