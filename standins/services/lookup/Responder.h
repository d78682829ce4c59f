#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

namespace hexpane::standin {

struct Response {
    int status = 200;
    std::string body;
};

// What the lookup server says, apart from how it travels.
class Responder {
public:
    // The table is JSON: host names and their verdicts, as in {"a.test": 5}. A host that is not in it gets 0, which is
    // no verdict.
    bool LoadTable(const std::wstring& path);

    // Answers so many requests with status 500 first.
    void Refuse(int requests) { m_refusals = requests; }

    // Prints the request as "check|lookup|report|analysis URL PARAMETERS", where the parameters are all but the command
    // and the URL, as they came.
    Response Respond(std::string_view path, std::string_view form);

private:
    uint32_t VerdictOf(std::string_view url) const;

    std::map<std::string, uint32_t, std::less<>> m_verdicts;
    std::atomic<int> m_refusals{0};
};

} // namespace hexpane::standin
