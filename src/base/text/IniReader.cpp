#include "base/text/IniReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace hexpane {
namespace {

using Text = std::wstring_view;

constexpr Text kBlanks = L" \t";
constexpr Text kLineEnd = L"\r\n";

Text Trim(Text text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    return first == Text::npos ? Text() : text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

Text WithoutBrackets(Text name)
{
    name = Trim(name);
    if (name.ends_with(L']'))
        name = Trim(name.substr(0, name.size() - 1));
    if (name.starts_with(L'['))
        name.remove_prefix(1);
    return name;
}

bool BeginsWithName(Text text, Text name)
{
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; };
    return std::ranges::equal(text.substr(0, name.size()), name, {}, lower, lower);
}

// The lines of the first matching section, trimmed, without the empty ones and the comments.
std::vector<Text> SectionLines(Text text, Text section)
{
    std::vector<Text> lines;
    if (text.find(kLineEnd) == Text::npos)
        return lines;

    section = WithoutBrackets(section);
    for (bool inside = false; !text.empty();) {
        const size_t length = std::min(text.find(kLineEnd), text.size());
        const Text line = Trim(text.substr(0, length));
        text.remove_prefix(std::min(length + kLineEnd.size(), text.size()));

        if (line.starts_with(L'[')) {
            if (inside)
                break;
            inside = BeginsWithName(WithoutBrackets(line), section);
        } else if (inside && !line.empty() && line[0] != L';' && line[0] != L'#') {
            lines.push_back(line);
        }
    }
    return lines;
}

// Copies as much as leaves room for that many terminators, and adds them.
size_t CopyCut(Text text, std::span<wchar_t> buffer, size_t terminators)
{
    terminators = std::min(terminators, buffer.size());
    const size_t length = text.copy(buffer.data(), buffer.size() - terminators);
    std::ranges::fill(buffer.subspan(length, terminators), L'\0');
    return length;
}

} // namespace

std::optional<std::wstring> DecodeIniFile(std::string_view bytes)
{
    constexpr std::string_view kByteOrderMark = "\xFF\xFE";
    if (bytes.empty())
        return std::nullopt;

    std::wstring text;
    if (bytes.size() > kByteOrderMark.size() && bytes.starts_with(kByteOrderMark)) {
        for (size_t i = kByteOrderMark.size(); i + 1 < bytes.size() && (bytes[i] || bytes[i + 1]); i += 2)
            text += static_cast<wchar_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        return text;
    }

    text.resize(bytes.size());
    const size_t length = std::mbstowcs(text.data(), std::string(bytes).c_str(), text.size());
    if (length > text.size())
        return std::nullopt;
    text.resize(length);
    return text;
}

std::optional<Text> FindIniValue(Text text, Text section, Text key)
{
    key = WithoutBrackets(key);
    for (const Text line : SectionLines(text, section)) {
        if (!BeginsWithName(line, key))
            continue;
        const size_t equals = line.find(L'=');
        if (equals == Text::npos)
            break;
        const Text value = line.substr(equals + 1);
        return Trim(value.substr(0, value.find(L'\r')));
    }
    return std::nullopt;
}

std::vector<std::wstring> ListIniNames(Text text, Text section)
{
    std::vector<std::wstring> entries;
    for (const Text line : SectionLines(text, section)) {
        const size_t equals = line.find(L'=');
        std::wstring& entry = entries.emplace_back(Trim(line.substr(0, equals)));
        if (equals != Text::npos)
            entry.append(L"=").append(Trim(line.substr(equals + 1)));
    }
    return entries;
}

size_t CopyIniValue(const std::optional<std::wstring>& text, const wchar_t* section, const wchar_t* key,
                    const wchar_t* fallback, std::span<wchar_t> buffer)
{
    if (buffer.empty())
        return 0;

    if (text && section && !key) {
        std::wstring list;
        for (const std::wstring& entry : ListIniNames(*text, section))
            list.append(entry).push_back(L'\0');
        return CopyCut(list, buffer, list.size() < buffer.size() ? 1 : 2);
    }

    const std::optional<Text> value = text && section ? FindIniValue(*text, section, key) : std::nullopt;
    if (value && !value->empty())
        return CopyCut(*value, buffer, 1);
    return CopyCut(fallback ? fallback : L"", buffer, 2);
}

} // namespace hexpane
