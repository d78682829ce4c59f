/*
 * Checks the sample configuration file against the code that evaluates it. The fixture loads the
 * file anew for each test and reads first the configuration and then the indicators from the same
 * MemoryFile, so that order is fixed by the file. One test compares the ids in use with those that
 * the code supports, and the other checks the references between indicators.
 */
#include "phishing/scoring/methods/ComplexMethods.h"
#include "tests/phishing/scoring/Scoring.h"
#include "tests/support/TestEnvironment.h"

#include <set>

namespace hexpane::test {
namespace {

class SampleConfiguration : public testing::Test {
protected:
    void SetUp() override
    {
        MemoryFile file(MemoryFile::Mode::Read, MemoryFile::Strings::Scrambled);
        ASSERT_TRUE(file.LoadFile(BinaryPath(L"rzpw.dat"), MemoryFile::Loading::Streamed));
        // A fatal failure in SetUp keeps the test body from running on half-loaded data.
        ASSERT_TRUE(m_configuration.Read(file) && m_set.Read(file));
    }

    Configuration m_configuration;
    IndicatorsData m_set;
};

TEST_F(SampleConfiguration, UsesEveryFieldAndEveryMethod)
{
    std::set<FieldId> fields;
    std::set<MethodId> methods;
    for (const Indicator& indicator : m_set.Indicators()) {
        EXPECT_LT(indicator.rule.category.stage, kStageCount);
        for (const IndicatorExpression& expression : indicator.rule.expressions) {
            fields.insert(expression.field.id);
            methods.insert(expression.method.id);
        }
    }

    EXPECT_GE(m_set.Count(), 120U);
    const CPageAnalysisData page;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop. The
    // comparisons work both ways: an id fails if it is used but not supported, and also if it is
    // supported but not used.
    for (int id = 0; id <= UINT8_MAX; ++id) {
        const auto field = static_cast<FieldId>(id);
        const auto method = static_cast<MethodId>(id);
        const bool isIgnored = method == MethodId::Ignored || method == MethodId::Ignored66;
        EXPECT_EQ(fields.contains(field), GetFieldValue(page, m_configuration, field).has_value()) << "field " << id;
        EXPECT_EQ(methods.contains(method), isIgnored || ComplexMethods::FindMethod(method)) << "method " << id;
    }
}

TEST_F(SampleConfiguration, RefersOnlyToIndicatorsThatHaveBeenEvaluated)
{
    const std::span<const Indicator> indicators = m_set.Indicators();
    for (size_t i = 0; i < indicators.size(); ++i) {
        for (const auto& [field, method, operand] : indicators[i].rule.expressions) {
            if (method.id != MethodId::IndicatorMatched && method.id != MethodId::IndicatorNotMatched)
                continue;
            // A negative integer becomes a huge size_t and fails here, as does a reference to the
            // indicator itself or to a later one: indicator 5 may name 0 to 4. The check is fatal
            // because the next line uses the value as an index.
            ASSERT_LT(static_cast<size_t>(operand.integer), i);
            EXPECT_LE(indicators[operand.integer].rule.category.stage, indicators[i].rule.category.stage) << i;
        }
    }
}

} // namespace
} // namespace hexpane::test
