/*
 * Writes records to the site event log and reads them back through a separate writer, then tries a
 * writer whose library cannot be found.
 */
#include "frame/EventLogWriter.h"

#include "frame/VariantArrays.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TraceCapture.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

TEST(EventLogWriter, AppendsRecordsThatALaterWriterFinds)
{
    // Each pass opens and closes its own writer, so a second one that overwrote the log would
    // leave one record instead of two.
    for (const wchar_t* text : {L"first", L"second"}) {
        const auto record = MakeVariantArray();
        record->SetText(1, text);
        CEventLogWriter writer;
        ASSERT_EQ(writer.Open(kSiteEventLog), kOk);
        EXPECT_EQ(writer.Write(record.Get()), kOk);
        EXPECT_EQ(writer.Flush(), kOk);
    }

    CEventLogWriter reader;
    RefPtr<IVariantArray> records;
    reader.Open(kSiteEventLog);
    // The query must be opened first; until then GetQuery refuses.
    EXPECT_EQ(reader.GetQuery(records), E_INVALIDARG);
    EXPECT_EQ(reader.OpenQuery(), kOk);
    ASSERT_EQ(reader.GetQuery(records), S_OK);
    ASSERT_EQ(records->GetCount(), 2U);
    EXPECT_EQ(TextAt(*ArrayAt(*records, 1), 1), L"second");
}

TEST(EventLogWriter, WritesNothingWithoutItsLibrary)
{
    const TraceCapture traces;
    const ScopedVariable folder(L"HEXPANE_RUNTIMEDIR", TempPath());
    CEventLogWriter writer;
    // The missing library is reported as E_OUTOFMEMORY; the single error trace carries a different
    // code.
    EXPECT_EQ(writer.Open(kSiteEventLog), E_OUTOFMEMORY);
    EXPECT_THAT(traces.ErrorEvents(), testing::ElementsAre(testing::HasSubstr(L"0x80010300")));
    EXPECT_EQ(writer.Write(MakeVariantArray().Get()), E_UNEXPECTED);
}

} // namespace
} // namespace hexpane::test
