#include "phishing/page/BstrFieldReader.h"

#include "tests/support/FakeClock.h"
#include "tests/support/Signal.h"

#include <gmock/gmock.h>

#include <optional>

namespace hexpane::test {
namespace {

using namespace std::literals;

class Reader : public testing::Test {
protected:
    Cancellation cancellation = Cancellation::Never();
    BstrFieldReader reader{cancellation};
};

TEST_F(Reader, FindsTheEndOfATextAndTheItemBehindIt)
{
    const struct {
        std::wstring_view data;
        std::optional<std::wstring_view> text;
    } cases[] = {
        {L"S0``#7`", L""},
        {L"S6`a`#1`b`#7`", L"a`#1`b"},
        {L"S3`a\0b`#7`"sv, L"a"},
        {L"S1`abc`d`#7`", L"abc`d"}, // too short a length
        {L"S4`a`#1x`#7`", L"a`#1x"}, // too long a length
        {L"Sx`abc`#7`", L"abc"},     // no length
        {L"S1`abc`d", std::nullopt}, // no next item
        {L"S3`abc", std::nullopt},   // no separator behind it
        {L"S-1`a`#7`", std::nullopt},
        {L"S4294967297`a`#7`", std::nullopt},
        {L"s1`a`#7`", std::nullopt},
        {L"S12", std::nullopt},
    };
    for (const auto& [data, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(data)));
        ASSERT_TRUE(reader.Attach(data));
        std::wstring_view text = L"old";
        int32_t next = -1;
        EXPECT_EQ(reader.ReadText(text), expected.has_value());
        EXPECT_EQ(std::wstring(text), std::wstring(expected.value_or(L"")));
        EXPECT_EQ(reader.ReadNumber(next), expected.has_value());
        EXPECT_EQ(next, expected ? 7 : 0);
    }
}

TEST_F(Reader, ReadsWhateverJavaScriptCallsANumber)
{
    reader.Attach(L"#-12`#NaN`#3.9`#99999999999`#`");
    for (const int32_t expected : {-12, 0, 3, INT32_MAX, 0}) {
        int32_t number = 1;
        EXPECT_TRUE(reader.ReadNumber(number));
        EXPECT_EQ(number, expected);
    }
}

TEST_F(Reader, StaysInvalidAfterAWrongTag)
{
    reader.Attach(L"S4`ptag`S4`BODY`S1`a`");
    int32_t number = 5;
    std::wstring text = L"old";
    EXPECT_FALSE(reader.ReadGroupNumber(L"PTAG", number));
    EXPECT_FALSE(reader.ReadGroupText(L"BODY", text, false));
    EXPECT_EQ(number, 5);
    EXPECT_EQ(text, L"old");
}

TEST_F(Reader, DoesNotBelieveTheCountOfAList)
{
    reader.Attach(L"#2000000000`S1`A`#1`");
    std::vector<std::wstring> texts;
    EXPECT_FALSE(reader.ReadStrings(texts, true));
    EXPECT_THAT(texts, testing::ElementsAre(L"a", L""));
    EXPECT_LT(texts.capacity(), 10u);
}

TEST(StoppedReader, GivesUpInTheMiddleOfALongSearch)
{
    const std::wstring data = L"#1`S1`" + std::wstring(1'000'000, L'a') + L"`#1`";
    const Signal stop;
    FakeClock clock;
    Cancellation cancellation(stop.Handle(), clock);
    BstrFieldReader reader(cancellation);
    reader.Attach(data);
    int32_t number = 0;
    ASSERT_TRUE(reader.ReadNumber(number));

    stop.Set();
    clock.Advance(2ms);
    std::wstring_view text;
    EXPECT_FALSE(reader.ReadText(text));
}

} // namespace
} // namespace hexpane::test
