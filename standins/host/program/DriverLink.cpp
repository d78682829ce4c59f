#include "standins/host/program/DriverLink.h"

#include "base/platform/CodePage.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace hexpane::standin {

DriverLink::DriverLink() : m_reader([this] { ReadLines(); }) {}

std::optional<Json::Value> DriverLink::Call(const char* name, const Json::Value& arguments)
{
    std::unique_lock lock(m_monitor);
    const uint32_t id = ++m_lastId;
    lock.unlock();
    Send(JsonObject({{"id", id}, {"call", name}, {"with", arguments}}));

    lock.lock();
    m_monitor.Wait(kHostPatience, [&] { return m_ended || m_answers.contains(id); });
    const auto answer = m_answers.extract(id);
    if (!answer || !answer.mapped().isMember("result"))
        return std::nullopt;
    return std::move(answer.mapped()["result"]);
}

void DriverLink::Notify(const char* name, const Json::Value& arguments)
{
    Send(JsonObject({{"call", name}, {"with", arguments}}));
}

void DriverLink::Answer(const Json::Value& call, const char* outcome, const Json::Value& value)
{
    Send(JsonObject({{"id", call["id"]}, {outcome, value}}));
}

std::optional<Json::Value> DriverLink::TakeCall()
{
    const std::scoped_lock lock(m_monitor);
    if (m_calls.empty())
        return std::nullopt;
    Json::Value call = std::move(m_calls.front());
    m_calls.pop_front();
    return call;
}

bool DriverLink::HasEnded() const
{
    const std::scoped_lock lock(m_monitor);
    return m_ended;
}

void DriverLink::ReadLines()
{
    std::vector<char> chunk(64 * 1024);
    std::string line;
    DWORD size = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), chunk.data(), static_cast<DWORD>(chunk.size()), &size, nullptr) &&
           size != 0) {
        for (const char byte : std::string_view(chunk.data(), size)) {
            if (byte == '\n')
                Receive(std::exchange(line, {}));
            else
                line += byte;
        }
    }

    const std::scoped_lock lock(m_monitor);
    m_ended = true;
    m_monitor.NotifyAll();
    Wake();
}

void DriverLink::Receive(std::string_view line)
{
    Json::Value message;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    if (!reader->parse(line.data(), line.data() + line.size(), &message, nullptr) || !message.isObject()) {
        std::fputs("The host got a line that is no JSON object.\n", stderr);
        return;
    }

    const std::scoped_lock lock(m_monitor);
    if (message.isMember("call")) {
        m_calls.push_back(std::move(message));
        Wake();
    } else {
        const uint32_t id = message["id"].asUInt();
        m_answers[id] = std::move(message);
        m_monitor.NotifyAll();
    }
}

void DriverLink::Send(const Json::Value& message)
{
    const std::string line = Json::FastWriter().write(message);
    const std::scoped_lock lock(m_writeLock);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

Json::Value JsonObject(std::initializer_list<std::pair<const char*, Json::Value>> members)
{
    Json::Value object(Json::objectValue);
    for (const auto& [name, value] : members)
        object[name] = value;
    return object;
}

Json::Value JsonText(std::wstring_view text)
{
    return ToNarrow(text, CodePage::Utf8);
}

std::wstring WideText(const Json::Value& text)
{
    return ToWide(text.asString(), CodePage::Utf8);
}

} // namespace hexpane::standin
