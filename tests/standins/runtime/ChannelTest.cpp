#include "base/platform/Handles.h"
#include "base/platform/User.h"
#include "frame/ModuleLoader.h"
#include "frame/ObjectBase.h"
#include "frame/VariantArrays.h"
#include "standins/runtime/VariantCodec.h"
#include "tests/support/Signal.h"

#include <hexpane/Channels.h>

#include <gmock/gmock.h>

#include <aclapi.h>
#include <sddl.h>

namespace hexpane::test {
namespace {

constexpr GUID kId = MakeGuid("{00000000-0000-0000-0000-0000000000C1}");

// Sends every request back twice: as a message and as the reply.
struct Echo final : CObject<IChannelHandler> {
    HRESULT OnCommand(IChannelPeer* peer, const GUID& id, IObjectBase* request, IObjectBase** reply) override
    {
        peer->Post(id, request);
        RefPtr(request).CopyTo(reply);
        return S_FALSE;
    }
};

struct Sink final : CObject<IChannelSink> {
    HRESULT OnMessage(IChannel*, const GUID&, IObjectBase*, void*) override { return ++messages, S_OK; }

    std::atomic<int> messages{0};
};

RefPtr<IVariantArray> EveryKindOfElement()
{
    const auto inner = MakeVariantArray(), outer = MakeVariantArray();
    inner->SetText(0, std::wstring(100'000, L'x').c_str());
    inner->SetText(1, nullptr);
    outer->SetUInt32(0, 7);
    outer->SetStatus(1, E_FAIL);
    outer->SetUInt64(2, uint64_t{1} << 40);
    outer->SetItem(11, inner.Get());
    return outer;
}

std::wstring PipeName(const wchar_t* channel)
{
    return std::wstring(L"\\\\.\\pipe\\Quorvale.") + qzGetInstanceName() + L'.' + channel;
}

std::optional<std::wstring> SidText(PSID sid)
{
    UniqueLocal<wchar_t> text;
    return ConvertSidToStringSidW(sid, text.Put()) ? std::optional<std::wstring>(text.Get()) : std::nullopt;
}

class Channels : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CreateObjectFromRuntime(kChannelLibrary, IChannelFactory::kClassId, m_factory), kOk);
    }

    HRESULT Serve(RefPtr<IObjectBase>& server)
    {
        return m_factory->CreateServer(L"test", MakeObject<Echo>().Get(), server.Put());
    }

    RefPtr<IChannelFactory> m_factory;
    RefPtr<IObjectBase> m_server;
    RefPtr<IChannel> m_channel;
    RefPtr<IObjectBase> m_reply;
};

TEST_F(Channels, CarryEveryKindOfElementAndSurviveTheirServersRestart)
{
    EXPECT_TRUE(FAILED(m_factory->OpenChannel(L"test", m_channel.Put())));
    ASSERT_EQ(Serve(m_server), kOk);
    EXPECT_TRUE(FAILED(Serve(m_reply)));
    ASSERT_EQ(m_factory->OpenChannel(L"test", m_channel.Put()), kOk);
    const auto sink = MakeObject<Sink>();
    m_channel->RegisterSink(kId, sink.Get());

    ASSERT_EQ(m_channel->Send(kId, EveryKindOfElement().Get(), m_reply.Put()), S_FALSE);
    const auto array = Query<IVariantArray>(m_reply);
    uint32_t small = 0;
    uint64_t large = 0;
    HRESULT status = S_OK;
    EXPECT_TRUE(array->GetUInt32(0, &small) && array->GetStatus(1, &status) && array->GetUInt64(2, &large));
    EXPECT_EQ(std::tuple(small, status, large), std::tuple(7U, E_FAIL, uint64_t{1} << 40));
    EXPECT_FALSE(array->GetUInt32(1, &small) || ItemAt(*array, 3));
    EXPECT_EQ(TextAt(*ArrayAt(*array, 11), 0), std::wstring(100'000, L'x'));
    EXPECT_TRUE(ItemAt(*ArrayAt(*array, 11), 1) && !TextAt(*ArrayAt(*array, 11), 1));

    m_server.Reset();
    EXPECT_TRUE(FAILED(m_channel->Send(kId, nullptr, m_reply.Put())));
    ASSERT_EQ(Serve(m_server), kOk);
    EXPECT_EQ(m_channel->Send(kId, nullptr, m_reply.Put()), S_FALSE);
    EXPECT_EQ(sink->messages, 2);

    const auto control = Query<IChannelControl>(m_channel);
    EXPECT_EQ(control->UnregisterSink(kId), kOk);
    EXPECT_EQ(m_channel->Send(kId, nullptr, m_reply.Put()), S_FALSE);
    EXPECT_EQ(sink->messages, 2);
    control->Close();
    EXPECT_TRUE(FAILED(m_channel->Send(kId, nullptr, m_reply.Put())));
}

TEST_F(Channels, LetInNoOneButTheirUser)
{
    ASSERT_EQ(Serve(m_server), kOk);
    const std::wstring name = PipeName(L"test");
    ASSERT_TRUE(WaitNamedPipeW(name.c_str(), kPatience));
    const UniqueHandle pipe(
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(pipe);

    PSID owner = nullptr;
    PACL access = nullptr;
    UniqueLocal<void> descriptor;
    ASSERT_EQ(GetSecurityInfo(pipe.Get(), SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              &owner, nullptr, &access, nullptr, descriptor.Put()),
              static_cast<DWORD>(ERROR_SUCCESS));
    const std::optional<std::wstring> user = CurrentUserSid();
    ASSERT_TRUE(user);
    EXPECT_EQ(SidText(owner), user);

    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor.Get(), &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    ASSERT_TRUE(access);
    ASSERT_EQ(access->AceCount, 1);
    void* entry = nullptr;
    ASSERT_TRUE(GetAce(access, 0, &entry));
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(SidText(const_cast<DWORD*>(&allowed->SidStart)), user);
}

TEST_F(Channels, RefuseAServerOfAnotherUser)
{
    // The administrators, whom a squatter might name as the owner, are not the user.
    UniqueLocal<void> descriptor;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:BAD:(A;;GA;;;WD)", SDDL_REVISION_1,
                                                                     descriptor.Put(), nullptr));
    SECURITY_ATTRIBUTES security{sizeof security, descriptor.Get(), FALSE};
    const UniqueHandle squatter(CreateNamedPipeW(PipeName(L"test").c_str(), PIPE_ACCESS_DUPLEX, 0,
                                                 PIPE_UNLIMITED_INSTANCES, 0, 0, 0, &security));
    ASSERT_TRUE(squatter) << GetLastError();
    EXPECT_TRUE(FAILED(m_factory->OpenChannel(L"test", m_channel.Put())));
}

TEST_F(Channels, DropAClientThatSendsNonsenseAndServeTheNext)
{
    ASSERT_EQ(Serve(m_server), kOk);
    const std::wstring name = PipeName(L"test");
    for (const std::string_view nonsense : {std::string_view("\3\0\0\0abc", 7), std::string_view("\xFF\xFF\xFF\xFF")}) {
        ASSERT_TRUE(WaitNamedPipeW(name.c_str(), kPatience));
        const UniqueHandle pipe(
            CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        DWORD moved = 0;
        char answer = 0;
        ASSERT_TRUE(WriteFile(pipe.Get(), nonsense.data(), static_cast<DWORD>(nonsense.size()), &moved, nullptr));
        EXPECT_FALSE(ReadFile(pipe.Get(), &answer, 1, &moved, nullptr));
    }
    ASSERT_EQ(m_factory->OpenChannel(L"test", m_channel.Put()), kOk);
    EXPECT_EQ(m_channel->Send(kId, nullptr, m_reply.Put()), S_FALSE);
}

TEST(VariantCodec, RefusesEveryTruncationAndEndlessNesting)
{
    const auto array = EveryKindOfElement();
    ArrayAt(*array, 11)->SetText(0, L"short");
    std::string bytes;
    ASSERT_TRUE(standin::EncodeItem(array.Get(), bytes));

    RefPtr<IObjectBase> item;
    for (size_t size = 0; size <= bytes.size(); ++size) {
        std::string_view cut(bytes.data(), size);
        EXPECT_EQ(standin::DecodeItem(cut, item), size == bytes.size()) << size;
    }

    std::string nested;
    for (int i = 0; i < 100'000; ++i)
        nested.append(bytes, 0, 5);
    std::string_view deep = nested;
    EXPECT_FALSE(standin::DecodeItem(deep, item));
}

} // namespace
} // namespace hexpane::test
