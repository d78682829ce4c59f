/*
 * Chooses which record stands in for a parsed one outside the module, and carries a text over to
 * it by walking one table of member pointers across both records.
 */
#include "phishing/url/UrlData.h"

namespace hexpane {
namespace {

const UrlData& NothingShown()
{
    static const UrlData nothing;
    return nothing;
}

using Part = std::wstring_view UrlData::*;

// Those parts of a record that a result may give as its found text, in both cases.
constexpr Part kParts[] = {
    &UrlData::m_url,       &UrlData::m_urlLower,       &UrlData::m_scheme,        &UrlData::m_schemeLower,
    &UrlData::m_host,      &UrlData::m_hostLower,      &UrlData::m_normalizedUrl, &UrlData::m_normalizedUrlLower,
    &UrlData::m_domain,    &UrlData::m_domainLower,    &UrlData::m_mainLabel,     &UrlData::m_mainLabelLower,
    &UrlData::m_user,      &UrlData::m_userLower,      &UrlData::m_password,      &UrlData::m_passwordLower,
    &UrlData::m_path,      &UrlData::m_pathLower,      &UrlData::m_directory,     &UrlData::m_directoryLower,
    &UrlData::m_file,      &UrlData::m_fileLower,      &UrlData::m_extension,     &UrlData::m_extensionLower,
    &UrlData::m_extraInfo, &UrlData::m_extraInfoLower, &UrlData::m_targetUrl,     &UrlData::m_targetUrlLower,
};

} // namespace

const UrlData& UrlData::Shown() const
{
    // Tested first because a null m_shown alone means that nothing was cut, and would give out
    // this record itself.
    if (m_showsNothing)
        return NothingShown();
    return m_shown ? *m_shown : *this;
}

std::optional<std::wstring_view> UrlData::ShownPart(std::wstring_view text) const
{
    // An empty text would equal the first part that is empty.
    if (text.empty())
        return std::nullopt;
    const UrlData& shown = Shown();
    for (const Part part : kParts) {
        // Compared by content, so the first equal part in table order answers: host before domain
        // when both are "bank.test".
        if (text == this->*part)
            return shown.*part;
    }
    return std::nullopt;
}

} // namespace hexpane
