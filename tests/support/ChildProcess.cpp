#include "tests/support/ChildProcess.h"

#include "tests/support/Signal.h"
#include "tests/support/TestEnvironment.h"

#include <stdexcept>

namespace hexpane::test {

ChildProcess::ChildProcess(const std::wstring& program, const std::wstring& arguments)
{
    UniqueHandle childInput, childOutput;
    CreatePipe(childInput.Put(), m_input.Put(), nullptr, 0);
    CreatePipe(m_output.Put(), childOutput.Put(), nullptr, 1 << 20);
    SetHandleInformation(childInput.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    SetHandleInformation(childOutput.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput.Get();
    startup.hStdOutput = childOutput.Get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);

    const std::wstring path = program.find(L'\\') == program.npos ? BinaryPath(program) : program;
    std::wstring commandLine = L'"' + path + L"\" " + arguments;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr,
                        &startup, &started))
        throw std::runtime_error("cannot start a child process: error " + std::to_string(GetLastError()));
    CloseHandle(started.hThread);
    m_process = UniqueHandle(started.hProcess);
}

std::optional<std::string> ChildProcess::ReadLine()
{
    std::string line;
    DWORD read = 0;
    for (char c = 0; ReadFile(m_output.Get(), &c, 1, &read, nullptr);) {
        if (read == 1 && c == '\n')
            return line;
        if (read == 1 && c != '\r')
            line += c;
    }
    return std::nullopt;
}

void ChildProcess::WriteLine(const std::string& line)
{
    const std::string bytes = line + '\n';
    DWORD written = 0;
    WriteFile(m_input.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

DWORD ChildProcess::Finish()
{
    m_input.Reset();
    WaitForSingleObject(m_process.Get(), kPatience);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(m_process.Get(), &code);
    return code;
}

void ChildProcess::Kill()
{
    TerminateProcess(m_process.Get(), 1);
    WaitForSingleObject(m_process.Get(), kPatience);
}

} // namespace hexpane::test
