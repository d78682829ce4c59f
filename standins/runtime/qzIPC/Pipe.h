#pragma once

#include "base/platform/CriticalSection.h"
#include "base/platform/Handles.h"
#include "base/platform/RefPtr.h"

#include <hexpane/ObjectModel.h>

#include <memory>
#include <optional>
#include <string>

// A channel is a named pipe that carries frames:
//
//     u32 size of the rest | u8 kind | 16-byte command or sink id | i32 result | one item (VariantCodec.h)
//
// The client sends one Command at a time, and the server answers it with a Reply. The server sends a Message whenever
// it likes. Whoever reads a malformed frame closes the pipe.
namespace hexpane::standin {

struct Frame {
    enum class Kind : uint8_t { Command = 1, Reply = 2, Message = 3 };

    Kind kind{};
    GUID id{};
    HRESULT result = S_OK;
    RefPtr<IObjectBase> item;
};

// One end of a connection. One thread may read while any others write.
class Pipe {
public:
    // Both are null on failure, and both refuse another user's end of the pipe.
    static std::shared_ptr<Pipe> Connect(const std::wstring& channel);
    static std::shared_ptr<Pipe> Listen(const std::wstring& channel, bool first);

    explicit Pipe(UniqueHandle pipe) : m_pipe(std::move(pipe)) {}

    // Waits for a client, until the event is set.
    bool Accept(HANDLE stop);

    // A failure of either closes the pipe.
    std::optional<Frame> Read();
    bool Write(const Frame& frame);

    // Ends every read and write, now and later.
    void Close() { SetEvent(m_closed.Get()); }
    bool IsClosed() const { return WaitForSingleObject(m_closed.Get(), 0) != WAIT_TIMEOUT; }
    HANDLE ClosedEvent() const { return m_closed.Get(); }

    // How long a peer may keep the other waiting for a reply, or for room in the pipe.
    static constexpr DWORD kPatience = 10'000;

private:
    bool ReadBytes(void* buffer, DWORD size);

    const UniqueHandle m_pipe;
    const UniqueHandle m_closed{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CriticalSection m_writeLock;
};

} // namespace hexpane::standin
