#pragma once

#include "base/text/WordHashList.h"
#include "phishing/scoring/FieldId.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

class Configuration;
class CPageAnalysisData;

// Texts that lie in the page record: one of its lists as it stands, or a choice from its forms.
class TextList {
public:
    TextList() = default;
    explicit TextList(std::span<const std::wstring> list) : m_list(list) {}
    explicit TextList(std::vector<std::wstring_view> choice) : m_choice(std::move(choice)) {}

    size_t Size() const { return m_list.size() + m_choice.size(); }
    std::wstring_view operator[](size_t index) const { return m_list.empty() ? m_choice[index] : m_list[index]; }

    // All texts, with nothing between them.
    std::wstring Joined() const;

private:
    std::span<const std::wstring> m_list;
    std::vector<std::wstring_view> m_choice;
};

// A typed view of one value of a page. It copies no text, and is valid as long as the page record stays as it is.
// Members that do not belong to its kind are empty.
struct AnalysisFieldValue {
    enum class Kind : uint8_t {
        Integer = 0,
        TextList = 1,
        Text = 2,
        Boolean = 3,
        IntegerList = 5,
        IntegerWithDetail = 6,
    };

    Kind kind = Kind::Integer;
    int32_t integer = 0;
    bool boolean = false;
    std::wstring_view text{};
    std::wstring_view detail{};
    TextList texts{};
    std::vector<int32_t> integers{};
    std::span<const WordHashList> words{}; // of the text or the texts, for the fields that have them
};

// Nothing for an id that has no value. The configuration is that of the evaluation: whole-page data has none.
std::optional<AnalysisFieldValue> GetFieldValue(const CPageAnalysisData& page, const Configuration& configuration,
                                                FieldId id);

} // namespace hexpane
