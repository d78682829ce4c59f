#include "phishing/scoring/Indicators.h"

#include "phishing/storage/Record.h"

// Every record begins with its version byte, and none is a block.
//
//     IndicatorsData        1 | u32 count | Indicator...
//     Indicator             2 | Weight if matched | Weight if not matched | IndicatorRule
//     Weight                1 | f32
//     IndicatorRule         1 | u8 kind | u32 count | IndicatorExpression... | i32 priority | RuleCategory
//     RuleCategory          1 | u8 stage
//     IndicatorExpression   1 | ExpressionField | ExpressionMethod | ExpressionValue
//     ExpressionField       1 | u8 id
//     ExpressionMethod      1 | u8 id
//     ExpressionValue       3 | u8 kind | text | i32 | f64 | 3 vectors of texts | 3 TDWordSearch | 3 TDLetterSearch
namespace hexpane {

bool ExpressionValue::Read(MemoryFile& file)
{
    RecordReader record(file, "ExpressionValue::Read");
    return record.Version(kVersion) && record.Fields(kind, text, integer, number, lists, wordTries, letterTries);
}

bool ExpressionField::Read(MemoryFile& file)
{
    RecordReader record(file, "ExpressionField::Read");
    return record.Version(kVersion) && record.Fields(id);
}

bool ExpressionMethod::Read(MemoryFile& file)
{
    RecordReader record(file, "ExpressionMethod::Read");
    return record.Version(kVersion) && record.Fields(id);
}

bool IndicatorExpression::Read(MemoryFile& file)
{
    RecordReader record(file, "IndicatorExpression::Read");
    return record.Version(kVersion) && record.Fields(field, method, value);
}

bool RuleCategory::Read(MemoryFile& file)
{
    RecordReader record(file, "RuleCategory::Read");
    return record.Version(kVersion) && record.Fields(stage);
}

bool IndicatorRule::Read(MemoryFile& file)
{
    RecordReader record(file, "IndicatorRule::Read");
    return record.Version(kVersion) && record.Fields(kind, expressions, priority, category);
}

bool Weight::Read(MemoryFile& file)
{
    RecordReader record(file, "Weight::Read");
    return record.Version(kVersion) && record.Fields(value);
}

bool Indicator::Read(MemoryFile& file)
{
    RecordReader record(file, "Indicator::Read");
    return record.Version(kVersion) && record.Fields(ifMatched, ifNotMatched, rule);
}

} // namespace hexpane
