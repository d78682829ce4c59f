/*
 * Turns a request's path and form into a printed line and a response. The form's command word and
 * the path select an entry of a fixed table, the URL is deciphered, and the verdict is looked up
 * by the URL's host alone. Requests can arrive on several threads at once: the refusal counter is
 * atomic, while the verdicts must be loaded before serving starts.
 */
#include "standins/services/lookup/Responder.h"

#include "base/platform/CodePage.h"
#include "base/platform/Path.h"
#include "phishing/storage/EncodedStringTable.h"
#include "phishing/storage/Encryption.h"
#include "standins/services/Service.h"

#include <json/json.h>

#include <algorithm>
#include <charconv>

namespace hexpane::standin {
namespace {

struct Command {
    const char* name;
    StringIndex word;
    StringIndex path;
    bool givesVerdict;
};

// Three commands share a path, so only the word tells them apart.
constexpr Command kCommands[] = {
    {"check", StringIndex::CheckCommand, StringIndex::RequestPath, true},
    {"lookup", StringIndex::LookupCommand, StringIndex::RequestPath, true},
    {"report", StringIndex::ReportUrlCommand, StringIndex::RequestPath, false},
    {"analysis", StringIndex::PageReportCommand, StringIndex::PageReportPath, false},
};

std::string Entry(StringIndex index)
{
    return ToNarrow(EncodedStringTable::Get(index), CodePage::Utf8);
}

// Removes a parameter from a form in which every parameter begins with "&", and gives its value.
std::string TakeParameter(std::string& form, const std::string& name)
{
    const std::string lead = '&' + name + '=';
    const size_t start = form.find(lead);
    if (start == std::string::npos)
        return {};
    // From "&cmd=x&el=y", taking "cmd" finds the next "&" at 6, gives "x" and leaves "&el=y". For
    // the last parameter the search gives npos, and the form's size is used instead.
    const size_t length = std::min(form.find('&', start + 1), form.size()) - start;
    std::string value = form.substr(start + lead.size(), length - lead.size());
    form.erase(start, length);
    return value;
}

std::string Decipher(std::string_view encoded)
{
    std::string bytes;
    for (size_t i = 0; i < encoded.size(); ++i) {
        // The type must be unsigned: from_chars would reject "%80" and above as out of range for a
        // signed char.
        auto byte = static_cast<unsigned char>(encoded[i]);
        if (byte == '%' && i + 2 < encoded.size()) {
            std::from_chars(&encoded[i + 1], &encoded[i + 1] + 2, byte, 16);
            i += 2;
        }
        bytes += static_cast<char>(byte);
    }
    Decrypt(bytes.data(), bytes.data(), bytes.size());
    return bytes;
}

} // namespace

bool Responder::LoadTable(const std::wstring& path)
{
    const std::optional<std::string> text = ReadWholeFile(path);
    Json::Value table;
    if (!text || !Json::Reader().parse(*text, table) || !table.isObject())
        return false;
    for (const std::string& host : table.getMemberNames()) {
        if (!table[host].isUInt())
            return false;
        // A second table adds to the first, and replaces the verdict of a host that is in both.
        m_verdicts[host] = table[host].asUInt();
    }
    return true;
}

Response Responder::Respond(std::string_view path, std::string_view form)
{
    std::string parameters = '&' + std::string(form);
    const std::string word = TakeParameter(parameters, "cmd");
    const std::string url = Decipher(TakeParameter(parameters, "el"));
    const auto command = std::ranges::find_if(kCommands, [&](const Command& known) {
        return Entry(known.word) == word && path.ends_with(Entry(known.path));
    });
    // An unknown command is neither printed nor counted as a refusal.
    if (command == std::end(kCommands))
        return {404, {}};

    PrintLine(std::string(command->name) + ' ' + url + ' ' + parameters.erase(0, 1));
    // With 2 refusals, the tests see 2, then 1, then 0, so the third request is answered.
    if (m_refusals-- > 0)
        return {500, {}};
    if (!command->givesVerdict)
        return {};
    const uint32_t verdict = VerdictOf(url);
    // The body is the number's four bytes as they lie in memory: 5 is sent as 05 00 00 00.
    return {200, std::string(reinterpret_cast<const char*>(&verdict), sizeof verdict)};
}

uint32_t Responder::VerdictOf(std::string_view url) const
{
    if (const size_t scheme = url.find("://"); scheme < url.find('/'))
        url.remove_prefix(scheme + 3);
    url = url.substr(0, url.find_first_of("/?#"));
    url.remove_prefix(url.rfind('@') + 1);
    const auto found = m_verdicts.find(url.substr(0, url.find(':')));
    return found == m_verdicts.end() ? 0 : found->second;
}

} // namespace hexpane::standin
