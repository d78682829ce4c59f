/*
 * Checks the lifetime rules of reference-counted objects, the clean-up after a failed creation and
 * the layout of the status interfaces. Owner and Witness write what happens to them into a shared
 * journal, and the tests compare its order. The journal is held by reference and written to from
 * destructors, so it must be declared before the objects.
 */
#include "base/platform/AtlException.h"
#include "frame/ObjectFactory.h"
#include "frame/SiteStatus.h"
#include "tests/support/Slots.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

using testing::ElementsAre;
using Journal = std::vector<std::string>;

// An owner that notes each call and its own end. The welcome code is its answer to being attached,
// so a failure code makes it refuse the object.
class Owner final : public CObject<IObjectOwner> {
public:
    explicit Owner(Journal& journal, HRESULT welcome = kOk) : m_journal(journal), m_welcome(welcome) {}
    ~Owner() override { m_journal.push_back("owner gone"); }

    HRESULT OnObjectDestroyed(HMODULE module) override { return Note("told destroyed", module, kOk); }
    HRESULT OnObjectAttached(HMODULE module) override { return Note("told attached", module, m_welcome); }

private:
    HRESULT Note(const char* what, HMODULE module, HRESULT result)
    {
        EXPECT_EQ(module, GetModuleHandleW(nullptr));
        m_journal.push_back(what);
        return result;
    }

    Journal& m_journal;
    const HRESULT m_welcome;
};

class Witness final : public CObject<IObjectBase> {
public:
    explicit Witness(Journal& journal) : m_journal(journal) {}
    ~Witness() override { m_journal.push_back("destroyed"); }

    void FinalRelease() override
    {
        // Takes and drops a reference during the final release. The count passes through zero
        // again here, and that must not start a second destruction.
        const RefPtr<Witness> passing = this;
        m_journal.push_back("final release");
    }

private:
    Journal& m_journal;
};

TEST(ObjectModel, TellsTheOwnerAfterTheObjectIsGoneAndOnlyThenReleasesIt)
{
    Journal journal;
    // Detach leaves the only reference with the raw pointer, so the Release below is the last one.
    // The owner is a temporary, kept alive by the object alone, which is why its end shows when
    // the object lets go of it.
    Witness* object = MakeObject<Witness>(journal).Detach();
    EXPECT_EQ(object->AttachOwner(MakeObject<Owner>(journal).Get()), kOk);

    EXPECT_EQ(object->Release(), 0U);
    EXPECT_THAT(journal, ElementsAre("told attached", "final release", "destroyed", "told destroyed", "owner gone"));
}

TEST(ObjectModel, KeepsItsOwnerWhenANewOneRefuses)
{
    Journal journal;
    const auto object = MakeObject<Witness>(journal);
    const auto owner = MakeObject<Owner>(journal);
    object->SetOwner(owner.Get());

    // The refusal comes back as the result, and the earlier owner stays. A null owner needs no
    // consent and simply clears the place.
    EXPECT_EQ(object->AttachOwner(MakeObject<Owner>(journal, E_ACCESSDENIED).Get()), E_ACCESSDENIED);
    EXPECT_EQ(object->GetOwner(), owner.Get());
    EXPECT_EQ(object->AttachOwner(nullptr), kOk);
    EXPECT_EQ(object->GetOwner(), nullptr);
}

// A class whose creation fails in a chosen way: by the code from FinalConstruct, or by an
// exception from the constructor. With void nothing is thrown; CAtlException has its own branch
// because it is given a code.
template <HRESULT Constructed, class Thrown = void>
struct Product final : CObject<CStatusDetailBase> {
    Product()
    {
        if constexpr (std::is_same_v<Thrown, CAtlException>)
            throw CAtlException(E_HANDLE);
        else if constexpr (!std::is_void_v<Thrown>)
            throw Thrown();
    }
    HRESULT FinalConstruct() override { return Constructed; }
};

template <class Object>
HRESULT FailedCreation(const GUID& iid = IStatusDetail::kIid)
{
    // Starts as a pointer that is not null, so that the check below proves that the factory
    // cleared it.
    void* object = &object;
    const HRESULT result = MakeObject<CObjectFactory<Object>>()->CreateInstance(iid, &object);
    EXPECT_EQ(object, nullptr);
    return result;
}

TEST(ObjectFactory, KeepsNothingOfAnObjectThatCannotBeMade)
{
    // Here the object itself is made without trouble, but it lacks the interface asked for.
    EXPECT_EQ(FailedCreation<Product<kOk>>(ISiteStatus::kIid), kNoInterface);
    EXPECT_EQ(FailedCreation<Product<kEventNotCreated>>(), kEventNotCreated);
    EXPECT_EQ((FailedCreation<Product<kOk, std::bad_alloc>>()), kOutOfMemory);
    // The exception carries E_HANDLE, yet the factory answers E_FAIL: the code inside is not
    // passed on.
    EXPECT_EQ((FailedCreation<Product<kOk, CAtlException>>()), E_FAIL);
}

// Calls the methods by their place in the interface's table. A reordered declaration would still
// compile with calls by name, but would fail here.
TEST(SiteStatus, AnswersOnItsSlotsWithTheOwnerOperationsBehindThem)
{
    Journal journal;
    RefPtr<ISiteStatus> status;
    ASSERT_EQ(CSiteStatus::Create(StatusType::Safety, StatusSource::FormProtection, StatusLevel::Unsafe, 1,
                                  MakeObject<CStatusDetail>(9).Get(), status.Put()),
              S_OK);

    const auto number = [](void* object, size_t slot) {
        uint32_t value = 0;
        EXPECT_EQ(CallSlot<HRESULT>(object, slot, &value), S_OK);
        return value;
    };
    EXPECT_EQ(number(status.Get(), 3), 1U);
    EXPECT_EQ(number(status.Get(), 4), 16U);
    EXPECT_EQ(number(status.Get(), 5), 600U);
    EXPECT_EQ(number(status.Get(), 7), 1U);

    RefPtr<IStatusDetail> detail;
    ASSERT_EQ(CallSlot<HRESULT>(status.Get(), 6, detail.Put()), S_OK);
    EXPECT_EQ(number(detail.Get(), 3), 9U);
    // Two separate details with the value 9 are equal, so the comparison goes by value and not by
    // address.
    EXPECT_TRUE(CallSlot<bool>(detail.Get(), 4, MakeObject<CStatusDetail>(9).Get()));
    EXPECT_FALSE(detail->IsEqual(MakeObject<CStatusDetail>(8).Get()));
    EXPECT_FALSE(detail->IsEqual(nullptr));

    const auto owner = MakeObject<Owner>(journal);
    EXPECT_EQ(CallSlot<HRESULT>(status.Get(), 10, owner.Get()), kOk);
    EXPECT_EQ(CallSlot<void*>(status.Get(), 8), owner.Get());
    // Slot 9 replaces the owner without telling it, so the journal holds just the note from the
    // attachment through slot 10.
    CallSlot<void>(status.Get(), 9, nullptr);
    EXPECT_EQ(CallSlot<void*>(status.Get(), 8), nullptr);
    EXPECT_THAT(journal, ElementsAre("told attached"));
}

} // namespace
} // namespace hexpane::test
