/*
 * Turns COM-style getters into plain values that a test can compare, and collects the answers to
 * asynchronous rating requests. A callback adds an answer under the monitor and wakes the waiters;
 * the test's thread waits for it by number and then reads its records.
 */
#pragma once

#include "base/platform/Bstr.h"
#include "frame/ObjectBase.h"
#include "standins/host/core/Monitor.h"

#include <hexpane/Ratings.h>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace hexpane::test {

// What a getter gives: TextOf(*threats, &IThreatInfo::GetSite).
template <class Object, class Getter, class... Arguments>
std::wstring TextOf(Object& object, Getter getter, Arguments... arguments)
{
    Bstr text;
    // Anything but S_OK counts as a failure, S_FALSE included, and shows up as a text in the
    // comparison instead of ending the test.
    return (object.*getter)(arguments..., text.Put()) == S_OK ? text.String() : L"<failed>";
}

template <class Object, class Getter, class... Arguments>
uint32_t NumberOf(Object& object, Getter getter, Arguments... arguments)
{
    uint32_t number = 0;
    return (object.*getter)(arguments..., &number) == S_OK ? number : 0xBAD;
}

inline std::vector<std::wstring> TextsOf(IStringList& list)
{
    std::vector<std::wstring> texts;
    // The count is read again on each round. If reading it fails, it is 0xBAD, so the list comes
    // out 2989 texts long, not empty.
    for (uint32_t i = 0; i < NumberOf(list, &IStringList::GetCount); ++i)
        texts.push_back(TextOf(list, &IStringList::GetAt, i));
    return texts;
}

// One record of a collection.
struct Rating {
    Rating(IRatingCollection& ratings, uint32_t index)
        : status(ratings.GetAt(index, &safety, &business, threats.Put(), shopping.Put())),
          site(TextOf(ratings, &IRatingCollection::GetSite, index))
    {}

    // These four must stay above status: members are set up in the order of declaration, and the
    // call that gives status writes into them.
    SafetyRating safety{};
    BusinessRating business{};
    RefPtr<IThreatInfo> threats;
    RefPtr<IShoppingInfo> shopping;
    HRESULT status;
    std::wstring site;
};

// A requester that keeps what it is told.
class RatingAnswers final : public CObject<IRatingCallback> {
public:
    struct Answer {
        Rating At(uint32_t index) const { return {*ratings, index}; }

        RefPtr<IRatingCollection> ratings;
        HRESULT result;
        uint64_t context1;
        uint64_t context2;
        DWORD thread;
    };

    // Runs in the callback, before the answer is kept.
    std::function<void()> onAnswer;

    size_t Count()
    {
        const std::scoped_lock lock(m_monitor);
        return m_answers.size();
    }

    // Answers count from 0.
    Answer WaitFor(size_t number)
    {
        const std::scoped_lock lock(m_monitor);
        // Answer 0 needs one answer in the list, hence the strict comparison.
        if (!m_monitor.Wait(standin::kHostPatience, [&] { return m_answers.size() > number; }))
            throw std::runtime_error("the ratings have not come");
        // Returned as a copy, since a later answer can move the vector's elements.
        return m_answers[number];
    }

    HRESULT OnRatingsComplete(IRatingCollection* ratings, HRESULT result, uint64_t context1, uint64_t context2) override
    {
        // Called before the lock is taken, so the hook may use Count without blocking itself.
        if (onAnswer)
            onAnswer();
        const std::scoped_lock lock(m_monitor);
        m_answers.push_back({ratings, result, context1, context2, GetCurrentThreadId()});
        m_monitor.NotifyAll();
        return S_OK;
    }

private:
    standin::Monitor m_monitor;
    std::vector<Answer> m_answers;
};

} // namespace hexpane::test
