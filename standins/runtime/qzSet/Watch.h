#pragma once

#include "base/platform/RefPtr.h"
#include "standins/runtime/JoiningThread.h"
#include "standins/runtime/qzSet/Node.h"

namespace hexpane::standin {

// Tells a callback, on a thread of its own, of every change below a key from construction to destruction.
class Watch {
public:
    Watch(std::unique_ptr<Node> node, const wchar_t* path, ISettingsChangeCallback* callback)
        : m_state(std::make_shared<State>(std::move(node), path, callback))
    {
        // The thread shares the state, because the callback itself may end the watch.
        m_thread.Start([state = m_state] { state->Run(); });
        WaitForSingleObject(m_state->armed.Get(), INFINITE);
    }

    ~Watch() { SetEvent(m_state->stop.Get()); }

private:
    struct State {
        State(std::unique_ptr<Node> watched, const wchar_t* keyPath, ISettingsChangeCallback* receiver)
            : node(std::move(watched)), path(keyPath), callback(receiver)
        {}

        void Run() const
        {
            bool watching = node->SignalOnChange(changed.Get());
            SetEvent(armed.Get());
            const HANDLE events[] = {stop.Get(), changed.Get()};
            while (watching && WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
                // Armed again first, so that a change during the call is not missed.
                watching = node->SignalOnChange(changed.Get());
                callback->OnSettingsChanged(path.c_str());
            }
        }

        const std::unique_ptr<Node> node;
        const std::wstring path;
        const RefPtr<ISettingsChangeCallback> callback;
        const UniqueHandle armed{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        const UniqueHandle stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        const UniqueHandle changed{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    };

    const std::shared_ptr<State> m_state;
    JoiningThread m_thread;
};

} // namespace hexpane::standin
