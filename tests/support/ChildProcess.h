#pragma once

#include "base/platform/Handles.h"

#include <optional>
#include <string>

namespace hexpane::test {

// Another program, with pipes for its standard input and output. It is killed when this object goes.
// The stand-in services print a line when they are ready, and end when their input does.
class ChildProcess {
public:
    // A program without a folder is taken from beside the built binaries. Throws when it cannot be started.
    explicit ChildProcess(const std::wstring& program, const std::wstring& arguments = {});
    ~ChildProcess() { Kill(); }

    // Without its line end; nothing once the output has ended.
    std::optional<std::string> ReadLine();
    void WriteLine(const std::string& line);

    // Ends the program's input, waits for its end, and gives its exit code.
    DWORD Finish();
    void Kill();

private:
    UniqueHandle m_process;
    UniqueHandle m_input;
    UniqueHandle m_output;
};

} // namespace hexpane::test
