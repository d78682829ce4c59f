/*
 * Compiles a JSON description into the binary image of a configuration. The text is parsed
 * strictly, each section is built into the matching configuration type, and the sections are
 * written one after another into a single memory file. A fault in the description is reported
 * through the node where it lies, while a failed write is passed up as false and becomes an
 * exception at the end.
 */
#include "standins/services/publisher/Description.h"

#include "phishing/config/Configuration.h"
#include "phishing/storage/Record.h"
#include "standins/services/publisher/IndicatorDescription.h"

#include <json/reader.h>

namespace hexpane::standin {
namespace {

Json::Value ParseJson(std::string_view json)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // The strict settings turn slips into errors: text after the root value, a key given twice,
    // and a root that is neither an object nor an array.
    builder["failIfExtra"] = true;
    builder["rejectDupKeys"] = true;
    builder["strictRoot"] = true;

    Json::Value root;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (reader->parse(json.data(), json.data() + json.size(), &root, &errors))
        return root;

    // The first one, of "* Line 1, Column 2\n  Syntax error...\n* Line...".
    const size_t firstBreak = errors.find('\n');
    errors = errors.substr(0, errors.find('\n', firstBreak + 1));
    throw DescriptionError(errors.replace(firstBreak, 2, ":").substr(2));
}

// The module only reads this record.
bool WriteResources(MemoryFile& image, const DescriptionNode& node)
{
    node.AllowOnly({"lookupServerHost", "wholePageAnalysis", "reportPageAnalysis", "pageReportHost"});
    const std::wstring noText;
    const uint32_t noNumber = 0;
    RecordWriter record(image, "WriteResources");
    // The fields are positional. Those that a description cannot set are filled with empty text,
    // zero or false, so that the ones after them keep their places.
    return record.StartBlock() && record.Version(Resources::kVersion) &&
           record.Fields(node["lookupServerHost"].Text(), noText, noNumber, noNumber, noText, noText,
                         node["wholePageAnalysis"].Flag(), node["reportPageAnalysis"].Flag(),
                         node["pageReportHost"].Text(), false, noText) &&
           record.EndBlock();
}

ProxyPatternMgr MakeProxyPatterns(const DescriptionNode& node)
{
    ProxyPatternMgr patterns;
    const std::vector<DescriptionNode> items = node.Items();
    for (const DescriptionNode& item : items) {
        item.AllowOnly({"pattern", "parameter", "skipToSlash", "completeScheme"});
        patterns.AddPattern({item.Required("pattern").Pattern(), item["parameter"].Text(), item["skipToSlash"].Flag(),
                             item["completeScheme"].Flag()});
    }
    // Without any items the patterns are returned uncompiled.
    if (!items.empty() && !patterns.Compile())
        node.Fail("more than the format can hold");
    return patterns;
}

NetLocationEntry MakeEntry(const DescriptionNode& node)
{
    using enum NetLocationEntry::Kind;
    // Plain text is short for a host without a name: "a.test" means the same as {"host":
    // "a.test"}.
    if (node.IsText())
        return {Host, node.Pattern(), {}};

    node.AllowOnly({"host", "exactHost", "normalizedUrl", "url", "name"});
    std::vector<NetLocationEntry> entries;
    // The first pair is spelled out because the list's type is deduced from it; the braces after
    // it are converted to that type.
    for (const auto& [member, kind] :
         {std::pair("host", Host), {"exactHost", ExactHost}, {"normalizedUrl", NormalizedUrl}, {"url", FullUrl}}) {
        if (node[member].IsPresent())
            entries.push_back({kind, node[member].Pattern(), node["name"].Text()});
    }
    // Both {"name": "x"}, which yields no entry, and a node with "host" as well as "url", which
    // yields two, are refused.
    if (entries.size() != 1)
        node.Fail("needs exactly one of host, exactHost, normalizedUrl and url");
    return entries.front();
}

NetLocations MakeList(const DescriptionNode& node)
{
    NetLocations list;
    // The list is cleared before the first entry is added and finalized after the last.
    list.Clear();
    for (const DescriptionNode& item : node.Items())
        list.AddEntry(MakeEntry(item));
    if (!list.Finalize())
        node.Fail("more names or patterns than the format can hold");
    return list;
}

CURLAnalysisData MakeTokenTable(const DescriptionNode& scores, const DescriptionNode& words)
{
    CURLAnalysisData table;
    for (const auto& [token, probability] : scores.Members())
        table.AddToken(token, static_cast<float>(probability.Number(0, 1)));
    if (!table.Compile())
        scores.Fail("cannot be compiled");
    // The words are stored beside the compiled tokens and take no part in the compilation.
    table.m_tokenizerWords = words.Patterns();
    return table;
}

TrustedDomainInfoManager MakeTrustedDomains(const DescriptionNode& node)
{
    TrustedDomainInfoManager parties;
    parties.Clear();
    for (const DescriptionNode& item : node.Items()) {
        item.AllowOnly({"key", "text", "flag", "hosts", "words", "secondWords", "letters"});
        // Designated initializers must follow the order in which the members are declared, which
        // is why this order differs from that of the names above.
        parties.Build({.flag = item["flag"].Flag(),
                       .infoText = item["text"].Text(),
                       .letterPatterns = item["letters"].Patterns(),
                       .secondWordPhrases = item["secondWords"].Patterns(),
                       .hostPatterns = item["hosts"].Patterns(),
                       .wordPhrases = item["words"].Patterns()},
                      item.Required("key").Pattern());
    }
    if (!parties.Compile())
        node.Fail("more than the format can hold");
    return parties;
}

bool WriteImage(MemoryFile& image, const DescriptionNode& root)
{
    root.AllowOnly({"resources", "proxyPatterns", "blockList", "safeList", "exceptionDomains", "fullUrlDomains",
                    "searchServices", "popularSites", "webHostingSites", "trustedDomainSites", "tokenScores",
                    "tokenizerWords", "trustedDomains", "indicators"});
    RecordWriter record(image, "WriteImage");
    // Gives a list section its name in the description; its place in the image comes from where
    // the chain below calls it.
    const auto list = [&](std::string_view name) { return record.Fields(MakeList(root[name])); };
    const decltype(Configuration::m_unusedTexts) unusedTexts;
    CopyrightStr copyrightWords;

    // The chain is the image's layout. Operands run from left to right and append to the same
    // image, also where another function writes the section, so moving one changes the format. The
    // first failure stops the writing.
    return record.Version(Configuration::kVersion) && WriteResources(image, root["resources"]) &&
           record.Fields(MakeProxyPatterns(root["proxyPatterns"])) && list("blockList") && list("safeList") &&
           list("exceptionDomains") && list("fullUrlDomains") && list("searchServices") && list("popularSites") &&
           list("webHostingSites") && list("trustedDomainSites") &&
           record.Fields(MakeTokenTable(root["tokenScores"], root["tokenizerWords"])) && record.StartBlock() &&
           record.Fields(unusedTexts) && record.EndBlock() &&
           record.Fields(MakeTrustedDomains(root["trustedDomains"])) && copyrightWords.AddDefaultWords() &&
           record.Fields(copyrightWords) && WriteIndicators(image, root["indicators"]);
}

} // namespace

std::vector<uint8_t> CompileDescription(std::string_view json)
{
    const Json::Value root = ParseJson(json);
    MemoryFile image(MemoryFile::Mode::Write, MemoryFile::Strings::Scrambled);
    // The parsed root and its text both outlive the nodes made from them. Faults in the
    // description leave as exceptions, so false here means that the writing failed.
    if (!WriteImage(image, DescriptionNode(root, json)))
        throw std::runtime_error("the image cannot be written");
    // The bytes are copied out, because the memory file ends with this function.
    return {image.WrittenBytes().begin(), image.WrittenBytes().end()};
}

std::string AsFileContents(std::span<const uint8_t> image)
{
    // The code's bytes go in front of the image in the order in which they lie in memory.
    const auto code = std::bit_cast<std::array<char, sizeof(FileCode)>>(FileCode::Plain);
    return std::string(code.begin(), code.end()).append(image.begin(), image.end());
}

} // namespace hexpane::standin
