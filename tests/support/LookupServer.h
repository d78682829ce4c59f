#pragma once

#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

#include <stdexcept>

namespace hexpane::test {

// The stand-in lookup server, serving "localhost" from construction on. A suite that uses it needs "Serial" in its
// name, and its program a dependency on the target LookupServer.
//
//     LookupServer server(R"({"a.test": 5})", L"--refuse 2");   // also --untrusted, --silent, --nonsense
//     EXPECT_EQ(server.ReadLine(), "check http://a.test/ ver=VLX-1.0.0&PRIV=1");
class LookupServer : public ChildProcess {
public:
    explicit LookupServer(std::string_view verdictsByHost = "{}", const std::wstring& options = {})
        : ChildProcess(L"LookupServer.exe", L"--table " + WriteTable(verdictsByHost) + L' ' + options)
    {
        if (ReadLine() != "ready")
            throw std::runtime_error("the lookup server did not start");
    }

private:
    static std::wstring WriteTable(std::string_view table)
    {
        WriteFileBytes(TempPath(L"lookup.json"), table);
        return L'"' + TempPath(L"lookup.json") + L'"';
    }
};

} // namespace hexpane::test
