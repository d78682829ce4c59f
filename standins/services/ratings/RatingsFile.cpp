#include "standins/services/ratings/RatingsFile.h"

#include "base/platform/Path.h"
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"

#include <json/json.h>

#include <stdexcept>

namespace hexpane::standin {
namespace {

std::wstring Text(const Json::Value& value)
{
    return StringUtilities::Utf8ToWide(value.asString());
}

std::optional<std::wstring> Letter(const Json::Value& value)
{
    return value.isNull() ? std::nullopt : std::optional(Text(value));
}

std::vector<std::wstring> Texts(const Json::Value& list)
{
    std::vector<std::wstring> texts;
    for (const Json::Value& value : list)
        texts.push_back(Text(value));
    return texts;
}

SiteRating ReadRating(const Json::Value& site)
{
    const Json::Value& threats = site["threats"];
    const Json::Value& shop = site["shop"];
    const Json::Value& forms = site["forms"];
    return {
        .site = Text(site["site"]),
        .safety = Letter(site["safety"]),
        .business = Letter(site["business"]),
        .computer = threats["computer"].asUInt(),
        .identity = threats["identity"].asUInt(),
        .annoy = threats["annoy"].asUInt(),
        .phishing = threats["phishing"].asUInt(),
        .shoppingCount = shop["count"].asUInt(),
        .shoppingFlags = shop["flags"].asUInt(),
        .brands = Texts(shop["brands"]),
        .resellers = Texts(shop["resellers"]),
        .merchants = Texts(shop["merchants"]),
        .formTexts = {Text(forms.get("protect", "n")), Text(forms["fields"]), Text(forms["rule"]),
                      Text(forms["detail"]), Text(forms["scores"][0]), Text(forms["scores"][1])},
        .lifetime = site.get("lifetime", SiteRating().lifetime).asUInt(),
    };
}

Delivery ReadDelivery(const Json::Value& site)
{
    static const std::map<std::string, Delivery> kNames = {
        {"", Delivery::Normal},          {"late", Delivery::Late},
        {"no array", Delivery::NoArray}, {"no ratings", Delivery::NoRatings},
        {"garbled", Delivery::Garbled},
    };
    const auto found = kNames.find(site["fault"].asString());
    if (found == kNames.end())
        throw std::runtime_error("there is no fault \"" + site["fault"].asString() + '"');
    return found->second;
}

} // namespace

RatingsFile::RatingsFile(const std::wstring& path)
{
    const auto bytes = ReadWholeFile(path);
    if (!bytes)
        throw std::runtime_error("it cannot be read");
    Json::Value sites;
    if (!Json::Reader().parse(*bytes, sites) || !sites.isArray())
        throw std::runtime_error("it is no JSON array");

    for (const Json::Value& site : sites)
        m_entries[Text(site["site"])] = {ReadRating(site), ReadDelivery(site)};
}

RatingsFile::Entry RatingsFile::Find(std::wstring_view url) const
{
    const std::wstring host = StringUtilities::ToLower(SplitUrl(url).value_or(UrlComponents()).host);
    for (std::wstring_view domain = host;;) {
        if (const auto entry = m_entries.find(domain); entry != m_entries.end())
            return entry->second;
        const size_t dot = domain.find(L'.');
        if (dot == std::wstring_view::npos)
            return {{.site = host, .safety = L"u", .formTexts = {L"unknown"}, .lifetime = 0}};
        domain.remove_prefix(dot + 1);
    }
}

} // namespace hexpane::standin
