#include "standins/runtime/qzIPC/Pipe.h"

#include "base/platform/User.h"
#include "standins/runtime/VariantCodec.h"

#include <hexpane/RuntimeExports.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <mutex>

namespace hexpane::standin {
namespace {

constexpr DWORD kBufferSize = 64 * 1024;
constexpr uint32_t kLargestFrame = 16 * 1024 * 1024;

std::wstring PipeName(const std::wstring& channel)
{
    return std::wstring(L"\\\\.\\pipe\\Quorvale.") + qzGetInstanceName() + L'.' + channel;
}

bool IsOwnedByCurrentUser(HANDLE pipe)
{
    PSID owner = nullptr;
    UniqueLocal<void> descriptor;
    UniqueLocal<wchar_t> ownerText;
    return GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                           descriptor.Put()) == ERROR_SUCCESS &&
           ConvertSidToStringSidW(owner, ownerText.Put()) && CurrentUserSid() == ownerText.Get();
}

// Runs one overlapped operation to its end, or until the event is set or the time is up. Gives the bytes moved.
template <class Start>
std::optional<DWORD> Await(HANDLE pipe, HANDLE stop, DWORD milliseconds, Start start)
{
    const UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED overlapped{};
    overlapped.hEvent = done.Get();
    if (!start(&overlapped)) {
        if (GetLastError() == ERROR_PIPE_CONNECTED)
            return 0;
        if (GetLastError() != ERROR_IO_PENDING)
            return std::nullopt;
        const HANDLE events[] = {done.Get(), stop};
        if (WaitForMultipleObjects(2, events, FALSE, milliseconds) != WAIT_OBJECT_0)
            CancelIoEx(pipe, &overlapped);
    }
    DWORD moved = 0;
    return GetOverlappedResult(pipe, &overlapped, &moved, TRUE) ? std::optional(moved) : std::nullopt;
}

} // namespace

std::shared_ptr<Pipe> Pipe::Connect(const std::wstring& channel)
{
    constexpr DWORD kFlags = FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
    const std::wstring name = PipeName(channel);
    for (;;) {
        const HANDLE opened =
            CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, kFlags, nullptr);
        if (UniqueHandle pipe{opened})
            return IsOwnedByCurrentUser(pipe.Get()) ? std::make_shared<Pipe>(std::move(pipe)) : nullptr;
        if (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeW(name.c_str(), kPatience))
            return nullptr;
    }
}

std::shared_ptr<Pipe> Pipe::Listen(const std::wstring& channel, bool first)
{
    const std::optional<std::wstring> user = CurrentUserSid();
    // Wine does not honour FILE_FLAG_FIRST_PIPE_INSTANCE.
    if (!user || (first && WaitNamedPipeW(PipeName(channel).c_str(), 1)))
        return nullptr;

    const std::wstring ownerOnly = L"O:" + *user + L"D:P(A;;GA;;;" + *user + L")";
    UniqueLocal<void> descriptor;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(ownerOnly.c_str(), SDDL_REVISION_1, descriptor.Put(),
                                                              nullptr))
        return nullptr;

    SECURITY_ATTRIBUTES security{sizeof security, descriptor.Get(), FALSE};
    const DWORD mode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    UniqueHandle pipe(CreateNamedPipeW(PipeName(channel).c_str(), mode, PIPE_REJECT_REMOTE_CLIENTS,
                                       PIPE_UNLIMITED_INSTANCES, kBufferSize, kBufferSize, 0, &security));
    return pipe ? std::make_shared<Pipe>(std::move(pipe)) : nullptr;
}

bool Pipe::Accept(HANDLE stop)
{
    return Await(m_pipe.Get(), stop, INFINITE,
                 [&](OVERLAPPED* overlapped) { return ConnectNamedPipe(m_pipe.Get(), overlapped); })
        .has_value();
}

std::optional<Frame> Pipe::Read()
{
    if (uint32_t size = 0; !IsClosed() && ReadBytes(&size, sizeof size) && size <= kLargestFrame) {
        std::string bytes(size, '\0');
        std::string_view rest = bytes;
        Frame frame;
        if (ReadBytes(bytes.data(), size) && TakeRaw(rest, frame.kind) && TakeRaw(rest, frame.id) &&
            TakeRaw(rest, frame.result) && DecodeItem(rest, frame.item) && rest.empty())
            return frame;
    }
    Close();
    return std::nullopt;
}

bool Pipe::Write(const Frame& frame)
{
    std::string body, bytes;
    PutRaw(body, frame.kind);
    PutRaw(body, frame.id);
    PutRaw(body, frame.result);
    if (!IsClosed() && EncodeItem(frame.item.Get(), body) && body.size() <= kLargestFrame) {
        PutRaw(bytes, static_cast<uint32_t>(body.size()));
        bytes += body;

        const std::scoped_lock lock(m_writeLock);
        const auto write = [&](OVERLAPPED* overlapped) {
            return WriteFile(m_pipe.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, overlapped);
        };
        if (Await(m_pipe.Get(), m_closed.Get(), kPatience, write) == bytes.size())
            return true;
    }
    Close();
    return false;
}

bool Pipe::ReadBytes(void* buffer, DWORD size)
{
    for (DWORD done = 0; done < size;) {
        const std::optional<DWORD> read = Await(m_pipe.Get(), m_closed.Get(), INFINITE, [&](OVERLAPPED* overlapped) {
            return ReadFile(m_pipe.Get(), static_cast<char*>(buffer) + done, size - done, nullptr, overlapped);
        });
        if (!read)
            return false;
        done += *read;
    }
    return true;
}

} // namespace hexpane::standin
