#pragma once

#include "phishing/config/TDLetterSearch.h"
#include "phishing/config/TDWordSearch.h"
#include "phishing/scoring/FieldId.h"
#include "phishing/scoring/MethodId.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The records that an indicator is made of. Their stored form is drawn in Indicators.cpp. Each Read returns false for a
// record that is cut short or of another version, and lets no exception out.
namespace hexpane {

class MemoryFile;

// Which member of an operand is meant, for the methods that ask.
enum class OperandKind : uint8_t {
    Integer = 0,
    TextList = 1,
    Text = 2,
    ListSelector = 4, // the integer is a ListSelector
};

// The list or table of the configuration that the integer of an operand stands for.
enum class ListSelector : int32_t {
    // For HostInList; SafeList for HostInSafeList only.
    TrustedLetters = 0,
    TrustedUrls = 1,
    ExceptionDomains = 2,
    WebHostingSites = 3,
    SafeList = 4,
    SearchServices = 5,
    PopularSites = 6,
    BlockList = 7,
    // For TrustedWordMatch.
    LetterTable = 8,
    SecondWordTable = 9,
    FirstWordTable = 11,
};

// The operand of an expression.
struct ExpressionValue {
    static constexpr uint8_t kVersion = 3;
    bool Read(MemoryFile& file);

    OperandKind kind = OperandKind::Text;
    std::wstring text;
    double number = 0;
    int32_t integer = 0;
    std::array<std::vector<std::wstring>, 3> lists;
    std::array<TDWordSearch, 3> wordTries;
    std::array<TDLetterSearch, 3> letterTries;
};

struct ExpressionField {
    static constexpr uint8_t kVersion = 1;
    bool Read(MemoryFile& file);

    FieldId id{};
};

struct ExpressionMethod {
    static constexpr uint8_t kVersion = 1;
    bool Read(MemoryFile& file);

    MethodId id{};
};

struct IndicatorExpression {
    static constexpr uint8_t kVersion = 1;
    bool Read(MemoryFile& file);

    ExpressionField field;
    ExpressionMethod method;
    ExpressionValue value;
};

// A page is evaluated in the stages 0 to 3, until one of them decides.
inline constexpr uint32_t kStageCount = 4;

struct RuleCategory {
    static constexpr uint8_t kVersion = 1;
    static constexpr uint8_t kNeverEvaluated = 8;
    bool Read(MemoryFile& file);

    uint8_t stage = kNeverEvaluated;
};

// How a rule folds its expressions. With any other byte the first expression decides alone.
enum class RuleKind : uint8_t {
    All = 0,
    Any = 1,
    Not = 2, // the opposite of the first expression
};

struct IndicatorRule {
    static constexpr uint8_t kVersion = 1;
    bool Read(MemoryFile& file);

    RuleKind kind = RuleKind::All;
    std::vector<IndicatorExpression> expressions;
    int32_t priority = 0; // from 1 up, the detail text may name the page's category; the lowest wins a tie
    RuleCategory category;
};

// A probability of phishing, or one of the four special values.
struct Weight {
    static constexpr uint8_t kVersion = 1;
    static constexpr float kNeutral = 2.0F;
    static constexpr float kDecidesPhishing = 1.0F;
    static constexpr float kDecidesNotPhishing = -1.0F;
    static constexpr float kDecidesTrusted = 0.0F;
    bool Read(MemoryFile& file);

    float value = kNeutral;
};

struct Indicator {
    static constexpr uint8_t kVersion = 2;
    bool Read(MemoryFile& file);

    Weight ifMatched;
    Weight ifNotMatched;
    IndicatorRule rule;
};

} // namespace hexpane
