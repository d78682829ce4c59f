#pragma once

#include "base/platform/Handles.h"
#include "standins/host/core/Monitor.h"

#include <json/json.h>

#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace hexpane::standin {

// The line to the driver: one JSON object a line, on standard input and output. Either side may call the other.
//
//   {"id": 7, "call": "name", "with": {...}}   wants an answer; without the id it wants none
//   {"id": 7, "result": ...}  or  {"id": 7, "error": "text"}
//
// Answers are read by a thread of their own, so any thread may call. The driver's calls wait for the browser's thread.
class DriverLink {
public:
    DriverLink();
    // Waits for the input to end.
    ~DriverLink() { m_reader.join(); }

    // Nothing when the driver answers with an error, or not at all.
    std::optional<Json::Value> Call(const char* name, const Json::Value& arguments);
    void Notify(const char* name, const Json::Value& arguments);
    void Answer(const Json::Value& call, const char* outcome, const Json::Value& value);

    std::optional<Json::Value> TakeCall();
    bool HasEnded() const;

    // Is set by a new call, by the end of the input, and by Wake.
    HANDLE WakeEvent() const { return m_wake.Get(); }
    void Wake() const { SetEvent(m_wake.Get()); }

private:
    void ReadLines();
    void Receive(std::string_view line);
    void Send(const Json::Value& message);

    const UniqueHandle m_wake{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    Monitor m_writeLock;
    mutable Monitor m_monitor;
    std::deque<Json::Value> m_calls;
    std::map<uint32_t, Json::Value> m_answers;
    uint32_t m_lastId = 0;
    bool m_ended = false;
    std::thread m_reader;
};

Json::Value JsonObject(std::initializer_list<std::pair<const char*, Json::Value>> members);
Json::Value JsonText(std::wstring_view text);
std::wstring WideText(const Json::Value& text);

} // namespace hexpane::standin
