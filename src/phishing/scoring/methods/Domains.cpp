#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/text/StringUtilities.h"
#include "phishing/config/Configuration.h"
#include "phishing/page/PageAnalysisData.h"
#include "phishing/scoring/methods/Compare.h"
#include "phishing/scoring/methods/ComplexMethods.h"
#include "phishing/scoring/spoof/SpoofScoreCache.h"

namespace hexpane::ComplexMethods {
namespace {

using Kind = AnalysisFieldValue::Kind;

// The field's text, or the first text of its list, that passes the test.
std::optional<std::wstring_view> FindInField(const Input& input, const auto& passes)
{
    // If the field's own text fails, the search goes on with its list. The result is a view and
    // not a copy, so it must not outlive the field.
    const AnalysisFieldValue& field = input.field;
    if (field.kind == Kind::Text && passes(field.text))
        return field.text;
    for (size_t i = 0; i < field.texts.Size() && !input.stop.IsRequested(); ++i) {
        if (passes(field.texts[i]))
            return field.texts[i];
    }
    return std::nullopt;
}

void LookUpHosts(const Input& input, const NetLocations& list, Finding& finding)
{
    std::wstring name;
    // ContainsHost fills in the name while it tests, so the name is read only after a hit. Without
    // one the finding stays as it was.
    if (const auto host = FindInField(input, [&](std::wstring_view text) { return list.ContainsHost(text, name); })) {
        finding.SetFound(*host);
        finding.Match(name);
    }
}

void LookUpInOperandList(const Input& input, Finding& finding)
{
    // Putting the operand's patterns into a temporary NetLocations lets them go through the same
    // host lookup as the configured lists.
    NetLocations list;
    for (const std::wstring& pattern : input.operand.lists[0])
        list.AddEntry({.kind = NetLocationEntry::Kind::Host, .text = pattern, .name = {}});
    // The list has to be finalized before it is searched. If that fails, the expression is left
    // unmatched.
    if (list.Finalize())
        LookUpHosts(input, list, finding);
}

// Matches with the key of the trusted party, and gives the text that named it.
std::optional<std::wstring_view> LookUpLetters(const Input& input, Finding& finding)
{
    const TrustedDomainInfoManager& trusted = input.configuration.m_trustedDomainInfo;
    std::wstring key;
    const auto hit = FindInField(input, [&](std::wstring_view text) { return trusted.FindByLetters(text, key); });
    if (hit)
        finding.Match(key);
    return hit;
}

void LookUpTrustedUrls(const Input& input, Finding& finding)
{
    const TrustedDomainInfoManager& trusted = input.configuration.m_trustedDomainInfo;
    std::wstring key;
    if (FindInField(input, [&](std::wstring_view text) { return trusted.FindByURL(text, key); }))
        finding.Match(key);
}

// The member pointer lets the first and the second word table share this loop. The first word list
// with a hit decides, and the later ones are not looked up.
void LookUpWords(const Input& input, decltype(&TrustedDomainInfoManager::FindByWords) find, Finding& finding)
{
    std::wstring key;
    uint32_t walked = 0;
    for (const WordHashList& words : input.field.words) {
        if ((input.configuration.m_trustedDomainInfo.*find)(words, key, walked)) {
            finding.Match(key);
            return;
        }
    }
}

void LookUpInSelectedList(const Input& input, Finding& finding)
{
    const Configuration& configuration = input.configuration;
    // The selector is the plain integer of the operand. A value without a case here leaves the
    // finding untouched.
    switch (static_cast<ListSelector>(input.operand.integer)) {
    case ListSelector::TrustedLetters:
        // The found text is set even without a hit, and is then empty. The host lists below set it
        // only for a hit.
        finding.SetFound(LookUpLetters(input, finding).value_or(L""));
        break;
    case ListSelector::TrustedUrls:
        LookUpTrustedUrls(input, finding);
        break;
    case ListSelector::ExceptionDomains:
        LookUpHosts(input, configuration.m_exceptionDomains, finding);
        break;
    case ListSelector::WebHostingSites:
        LookUpHosts(input, configuration.m_webHostingSites, finding);
        break;
    case ListSelector::SearchServices:
        LookUpHosts(input, configuration.m_searchServices, finding);
        break;
    case ListSelector::PopularSites:
        LookUpHosts(input, configuration.m_popularSites, finding);
        break;
    case ListSelector::BlockList:
        LookUpHosts(input, configuration.m_blockList, finding);
        // Runs after the lookup whether or not the host was found, so the detail ends up empty in
        // both cases.
        finding.SetDetail({});
        break;
    default:
        break;
    }
}

std::wstring CleanedMainLabel(const CPageAnalysisData& page)
{
    // Works on a copy, since the punctuation is removed in place and the page's own label has to
    // stay as it is.
    std::wstring label(page.m_PageUrl.m_mainLabel);
    StringUtilities::RemovePunctuation(label);
    return label;
}

void MatchSpoofVerdict(const Input& input, SpoofVerdict wanted, Finding& finding)
{
    const UrlData& url = input.page.m_PageUrl;
    // The URL is recorded before the verdict is compared, so it is there for an unmatched
    // expression too. The verdict must equal the wanted one exactly; one that is neither high nor
    // low matches neither method.
    finding.SetDetail(url.m_url);
    finding.MatchIf(SpoofScoreCache::Instance().GetVerdict(url, input.configuration).verdict == wanted);
}

} // namespace

void TrustedWordMatch(const Input& input, Finding& finding)
{
    // Only the key of the party is reported here. The text that LookUpLetters returns is dropped,
    // whereas HostInList records it as found.
    const auto table = static_cast<ListSelector>(input.operand.integer);
    if (table == ListSelector::LetterTable)
        LookUpLetters(input, finding);
    else if (table == ListSelector::FirstWordTable)
        LookUpWords(input, &TrustedDomainInfoManager::FindByWords, finding);
    else if (table == ListSelector::SecondWordTable)
        LookUpWords(input, &TrustedDomainInfoManager::FindBySecondWords, finding);
}

void HostInList(const Input& input, Finding& finding)
{
    // The operand's kind decides where the hosts come from: a text operand brings its own patterns
    // in its first list, a selector names a configured one. Other kinds are traced and do not
    // match.
    if (input.operand.kind == OperandKind::Text)
        LookUpInOperandList(input, finding);
    else if (input.operand.kind == OperandKind::ListSelector)
        LookUpInSelectedList(input, finding);
    else
        Trace(Severity::Error, L"An operand of kind {} names no host list", input.operand.kind);
}

void HostInSafeList(const Input& input, Finding& finding)
{
    // Only a single text is accepted, although the lookup itself could walk a list.
    if (input.field.kind == Kind::Text && input.operand.kind == OperandKind::ListSelector &&
        static_cast<ListSelector>(input.operand.integer) == ListSelector::SafeList)
        LookUpHosts(input, input.configuration.m_safeList, finding);
}

void DomainMatchesTitle(const Input& input, Finding& finding)
{
    const CPageAnalysisData& page = input.page;
    finding.SetDetail(page.m_PageUrl.m_mainLabel);
    // An empty label has to be turned away here, because Contains is true for an empty needle and
    // each title would match.
    if (page.m_PageUrl.m_mainLabel.empty() || page.m_TextData.m_Title.empty())
        return;

    finding.MatchIf(Guarded(false, [&] {
        // Lowering the title and dropping all but letters and digits closes the gaps between
        // words: "My Bank - Login" becomes "mybanklogin", which contains "mybank". The label is
        // not lowered, so it matches only if it is in lower case already.
        std::wstring title = StringUtilities::ToLower(page.m_TextData.m_Title);
        StringUtilities::RemoveNonAlphanumeric(title);
        return Compare::Contains(CleanedMainLabel(page), title);
    }));
}

// The letters of the label may stand a little apart in the owner's name: "mybank" is in "My Bank Ltd".
void DomainMatchesCopyright(const Input& input, Finding& finding)
{
    if (input.page.m_PageUrl.m_mainLabel.empty())
        return;

    // Puts a star before, between and after the letters, so "mybank" becomes "*m*y*b*a*n*k*". By
    // the rules of WildcardMatch the name may begin up to 32 units into the owner's text, each
    // later letter may come up to 2 units late, and the closing star needs a unit after the last
    // letter.
    std::wstring pattern = L"*";
    for (const wchar_t unit : CleanedMainLabel(input.page))
        pattern += {unit, L'*'};

    const std::vector<std::wstring>& owners = input.page.m_TextData.m_CopyrightOwners;
    for (size_t i = 0; i < owners.size() && !finding.IsMatched() && !input.stop.IsRequested(); ++i) {
        // The owner is lowered to suit the comparison, which minds the case, and is reported in
        // that form.
        const std::wstring owner = StringUtilities::ToLower(owners[i]);
        if (Compare::WildcardMatch(owner, pattern))
            finding.Match(owner);
    }
}

void SpoofVerdictHigh(const Input& input, Finding& finding)
{
    MatchSpoofVerdict(input, SpoofVerdict::SpoofLike, finding);
}

void SpoofVerdictLow(const Input& input, Finding& finding)
{
    MatchSpoofVerdict(input, SpoofVerdict::NotSpoofLike, finding);
}

} // namespace hexpane::ComplexMethods
