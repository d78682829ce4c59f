#pragma once

#include "base/diagnostics/Guard.h"
#include "base/platform/AtlException.h"
#include "base/platform/Errors.h"
#include "base/platform/Handles.h"

#include <hexpane/RuntimeExports.h>

#include <functional>
#include <memory>

namespace hexpane::standin {

// A thread of the runtime that runs a function. Its end is waited for, unless by the thread itself.
class JoiningThread {
public:
    JoiningThread() = default;
    JoiningThread(JoiningThread&&) = default;
    ~JoiningThread() { Join(); }

    // Throws when the thread cannot be started.
    void Start(std::function<void()> body)
    {
        auto owned = std::make_unique<std::function<void()>>(std::move(body));
        m_thread = UniqueHandle(qzThreadStart(Run, owned.get()));
        if (!m_thread)
            throw CAtlException(LastErrorAsFailure());
        std::ignore = owned.release();
    }

    bool HasEnded() const { return WaitForSingleObject(m_thread.Get(), 0) != WAIT_TIMEOUT; }

    void Join() const
    {
        if (m_thread && GetThreadId(m_thread.Get()) != GetCurrentThreadId())
            WaitForSingleObject(m_thread.Get(), INFINITE);
    }

private:
    static uint32_t Run(void* context)
    {
        const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(context));
        return Guarded(*body) ? 0 : 1;
    }

    UniqueHandle m_thread;
};

} // namespace hexpane::standin
