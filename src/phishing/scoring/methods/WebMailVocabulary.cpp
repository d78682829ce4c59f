/*
 * Judges whether text comes from a mail program, by two kinds of evidence: enough interface words
 * on buttons and links, or two header words that begin lines close to each other. English is tried
 * for every page; if it fails, the URL's top-level label may select one more language. The
 * vocabularies are constant tables, and the functions keep no state.
 */
#include "phishing/scoring/methods/WebMailVocabulary.h"

#include "base/text/StringUtilities.h"
#include "base/text/TextSearch.h"
#include "phishing/url/UrlUtilities.h"

#include <algorithm>
#include <array>
#include <vector>

namespace hexpane::ComplexMethods {
namespace {

constexpr size_t kNowhere = std::wstring_view::npos;
constexpr wchar_t kLineEnd = L'\r';
constexpr int kInterfaceWordsNeeded = 4;

struct Vocabulary {
    // A view of one of the arrays below, which must therefore last as long as the program.
    std::span<const wchar_t* const> interfaceWords;
    // All six places must be filled: a missing word would be a null pointer, from which
    // HeaderWordsAtLineStarts would build a string view.
    std::array<const wchar_t*, 6> headerWords;
};

// clang-format off
constexpr std::array kEnglishInterface{
    L"inbox", L"sent", L"trash", L"attach", L"compose", L"address", L"delete", L"deleted", L"items", L"outbox",
    L"draft", L"folder", L"forward", L"reply", L"send", L"write", L"read", L"message", L"spell", L"spam", L"junk",
    L"junkitems", L"move to", L"mail", L"select all"};
constexpr std::array kGermanInterface{
    L"posteingang", L"versendete", L"papierkorb", L"anhängen", L"adressbuch", L"löschen", L"entwurf", L"ordner",
    L"weiterleiten", L"antworten", L"senden", L"verfassen", L"gelesen", L"nachrichten", L"rechtschreibprüfung",
    L"spam"};
constexpr std::array kItalianInterface{
    L"in arrivo", L"inviati", L"cestino", L"allega", L"scrivi", L"rubrica", L"elimina", L"bozza", L"cartelle",
    L"inoltra", L"rispondi", L"invia", L"letto", L"messaggi", L"ortografia"};
constexpr std::array kFrenchInterface{
    L"réception", L"envoyés", L"corbeille", L"jointes", L"ajouter", L"adress", L"supprimer", L"brouillons", L"dossier",
    L"suivre", L"répondre", L"envoyer", L"écrire", L"lu", L"message", L"orthographe", L"spam"};
constexpr std::array kSpanishInterface{
    L"buzón", L"enviados", L"papelera", L"adjunt", L"redactar", L"contacto", L"eliminar", L"borrador", L"carpeta",
    L"reenviar", L"responder", L"enviar", L"escribir", L"leído", L"mensaje", L"ortografía", L"basura"};

constexpr std::array kSpanishTopLevels{
    L"ar", L"bo", L"cl", L"co", L"cr", L"cu", L"do", L"ec", L"sv", L"gt",
    L"hn", L"mx", L"ni", L"pa", L"py", L"pe", L"pr", L"es", L"uy", L"ve"};
// clang-format on

constexpr Vocabulary kEnglish{kEnglishInterface, {L"date", L"to", L"from", L"cc", L"bcc", L"subject"}};
constexpr Vocabulary kGerman{kGermanInterface, {L"datum", L"an", L"von", L"cc", L"bcc", L"betrifft"}};
constexpr Vocabulary kItalian{kItalianInterface, {L"data", L"a", L"da", L"cc", L"bcc", L"oggetto"}};
constexpr Vocabulary kFrench{kFrenchInterface, {L"date", L"à", L"de", L"cc", L"cci", L"objet"}};
constexpr Vocabulary kSpanish{kSpanishInterface, {L"fecha", L"a", L"de", L"cc", L"cco", L"asunto"}};

const Vocabulary* VocabularyOf(std::wstring_view topLevel)
{
    if (topLevel == L"de")
        return &kGerman;
    if (topLevel == L"it")
        return &kItalian;
    if (topLevel == L"fr")
        return &kFrench;
    // Null means that there is no second language, as for "com"; the page is then judged by
    // English alone.
    return std::ranges::count(kSpanishTopLevels, topLevel) != 0 ? &kSpanish : nullptr;
}

bool IsFirstWordOfLine(std::wstring_view body, size_t begin, size_t end)
{
    // A letter right behind the word makes it part of a longer one, such as "to" in "today".
    if (end < body.size() && IsLetter(body[end]))
        return false;
    // Walks back to the start of the line and gives up at the first letter. "> from" passes,
    // "reply from" does not. The LF of a CR LF pair is no letter, so it does no harm.
    for (; begin > 0 && body[begin - 1] != kLineEnd; --begin) {
        if (IsLetter(body[begin - 1]))
            return false;
    }
    return true;
}

// The text ends inside a line that is not blank, so its last piece counts even if it is all whitespace.
size_t CountLines(std::wstring_view text)
{
    size_t lines = 0;
    for (size_t end = text.find(kLineEnd); end != kNowhere; end = text.find(kLineEnd)) {
        // Adds 1 for a line with something on it and 0 for a blank one.
        lines += !StringUtilities::IsAllWhitespace(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines + !text.empty();
}

} // namespace

bool HeaderWordsAtLineStarts(std::wstring_view body, std::span<const wchar_t* const> words)
{
    std::vector<size_t> starts;
    for (const std::wstring_view word : words) {
        // Only the first occurrence is tried: if it lies inside a line, a later one at a line
        // start is not looked for.
        const size_t at = FindText(body, word);
        if (at != kNowhere && IsFirstWordOfLine(body, at, at + word.size()))
            starts.push_back(at);
    }
    // The positions were collected in the order of the words, not of the text. Unsorted, the
    // subtraction below could wrap around.
    std::ranges::sort(starts);
    // Only the two earliest positions are measured, however close later ones stand. In "from: a",
    // CR LF, "to: b", the text between them holds the first line and the lone LF, which makes 2,
    // within the limit of 6 words.
    return starts.size() >= 2 && CountLines(body.substr(starts[0], starts[1] - starts[0])) <= words.size();
}

bool IsWebMailVocabulary(std::wstring_view body, std::wstring_view buttonsAndLinks, std::wstring_view url)
{
    const auto speaks = [&](const Vocabulary* language) {
        // The pointer is tested first, since VocabularyOf may return null.
        return language &&
               (StringUtilities::ContainsAnyWordOf(buttonsAndLinks, language->interfaceWords, kInterfaceWordsNeeded) ||
                HeaderWordsAtLineStarts(body, language->headerWords));
    };
    return speaks(&kEnglish) || speaks(VocabularyOf(GetTopLevelDomain(url)));
}

} // namespace hexpane::ComplexMethods
