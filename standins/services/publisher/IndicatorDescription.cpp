#include "standins/services/publisher/IndicatorDescription.h"

#include "phishing/scoring/IndicatorsData.h"
#include "phishing/storage/Record.h"

namespace hexpane::standin {
namespace {

template <class WriteItem>
bool WriteVector(MemoryFile& image, const DescriptionNode& node, WriteItem writeItem)
{
    const std::vector<DescriptionNode> items = node.Items();
    return image.WriteCount(items.size()) &&
           std::ranges::all_of(items, [&](const DescriptionNode& item) { return writeItem(image, item); });
}

// The id of an entry is its position.
template <class Trie>
Trie MakeTrie(const DescriptionNode& node)
{
    Trie trie;
    uint32_t id = 0;
    for (const std::wstring& entry : node.Patterns())
        trie.Add(entry, id++);
    if (trie.WasAddedTo() && !trie.Compile())
        node.Fail("more than the format can hold");
    return trie;
}

OperandKind KindOfOperand(const DescriptionNode& node)
{
    if (node["operand"].IsPresent())
        return node["operand"].Named<OperandKind>();
    if (node["list"].IsPresent())
        return OperandKind::ListSelector;
    if (node["text"].IsPresent())
        return OperandKind::Text;
    if (node["texts"].IsPresent())
        return OperandKind::TextList;
    return node["integer"].IsPresent() ? OperandKind::Integer : OperandKind::Text;
}

int32_t IntegerOfOperand(const DescriptionNode& node)
{
    if (!node["list"].IsPresent())
        return node["integer"].Integer<int32_t>();
    if (node["integer"].IsPresent())
        node.Fail("list and integer exclude each other");
    return static_cast<int32_t>(node["list"].Named<ListSelector>());
}

bool WriteExpression(MemoryFile& image, const DescriptionNode& node)
{
    node.AllowOnly({"field", "method", "operand", "text", "integer", "number", "list", "texts", "secondTexts",
                    "thirdTexts", "words", "secondWords", "thirdWords", "letters", "secondLetters", "thirdLetters"});
    const auto words = [&](std::string_view name) { return MakeTrie<TDWordSearch>(node[name]); };
    const auto letters = [&](std::string_view name) { return MakeTrie<TDLetterSearch>(node[name]); };

    RecordWriter record(image, "WriteExpression");
    return record.Version(IndicatorExpression::kVersion) &&
           record.Fields(ExpressionField::kVersion, node.Required("field").Named<FieldId>()) &&
           record.Fields(ExpressionMethod::kVersion, node.Required("method").Named<MethodId>()) &&
           record.Fields(ExpressionValue::kVersion, KindOfOperand(node), node["text"].Text(), IntegerOfOperand(node),
                         node["number"].Number()) &&
           record.Fields(node["texts"].Texts(), node["secondTexts"].Texts(), node["thirdTexts"].Texts()) &&
           record.Fields(words("words"), words("secondWords"), words("thirdWords")) &&
           record.Fields(letters("letters"), letters("secondLetters"), letters("thirdLetters"));
}

float MakeWeight(const DescriptionNode& node)
{
    if (!node.IsPresent())
        return Weight::kNeutral;
    if (!node.IsText())
        return static_cast<float>(node.Number(Weight::kDecidesNotPhishing, Weight::kNeutral));

    for (const auto& [name, weight] : {std::pair("Neutral", Weight::kNeutral),
                                       {"DecidesPhishing", Weight::kDecidesPhishing},
                                       {"DecidesNotPhishing", Weight::kDecidesNotPhishing},
                                       {"DecidesTrusted", Weight::kDecidesTrusted}}) {
        if (node.NarrowText() == name)
            return weight;
    }
    node.Fail("unknown name \"" + node.NarrowText() + '"');
}

bool WriteIndicator(MemoryFile& image, const DescriptionNode& node)
{
    node.AllowOnly({"ifMatched", "ifNotMatched", "stage", "priority", "kind", "expressions"});
    RecordWriter record(image, "WriteIndicator");
    return record.Version(Indicator::kVersion) && record.Fields(Weight::kVersion, MakeWeight(node["ifMatched"])) &&
           record.Fields(Weight::kVersion, MakeWeight(node["ifNotMatched"])) &&
           record.Fields(IndicatorRule::kVersion, node["kind"].Named(RuleKind::All)) &&
           WriteVector(image, node.Required("expressions"), WriteExpression) &&
           record.Fields(node["priority"].Integer<int32_t>(), RuleCategory::kVersion, node["stage"].Integer<uint8_t>());
}

} // namespace

bool WriteIndicators(MemoryFile& image, const DescriptionNode& indicators)
{
    return image.Write(IndicatorsData::kVersion) && WriteVector(image, indicators, WriteIndicator);
}

} // namespace hexpane::standin
