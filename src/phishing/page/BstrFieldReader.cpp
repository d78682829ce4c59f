/*
 * Reads the items of the collected string one after another from a view that shrinks from the
 * front. The public reads all come down to ReadHeader, which checks the marker and takes the
 * number; ReadText then cuts out as many units as that number says. Attach has to come first,
 * since a new reader is invalid. A failure goes through Fail and is final, so callers may chain
 * reads and test validity once at the end.
 */
#include "phishing/page/BstrFieldReader.h"

#include "base/diagnostics/Trace.h"
#include "base/text/StringUtilities.h"

#include <algorithm>

namespace hexpane {
namespace {

constexpr wchar_t kSeparator = L'`';
constexpr wchar_t kNumberMarker = L'#';
constexpr wchar_t kTextMarker = L'S';
// Even an empty text takes three units, because a missing length reads as 0.
constexpr size_t kShortestText = std::wstring_view(L"S``").size();
constexpr size_t kUnitsPerStopTest = 16 * 1024;
constexpr size_t kNotFound = std::wstring_view::npos;

// Nearly no text holds a zero, and a loop without an exit is one that the compiler can vectorize.
std::wstring_view UpToZero(std::wstring_view text)
{
    wchar_t zeros = 0;
    for (const wchar_t unit : text)
        zeros |= static_cast<wchar_t>(unit == 0);
    return zeros ? text.substr(0, text.find(L'\0')) : text;
}

std::wstring Copy(std::wstring_view text, bool lower)
{
    return lower ? StringUtilities::ToLower(text) : std::wstring(text);
}

} // namespace

bool BstrFieldReader::Attach(std::wstring_view data)
{
    // Only a view is kept, so the string must stay in place while the reader is used.
    m_rest = data;
    m_valid = !data.empty();
    if (m_valid)
        Trace(Severity::Information, L"The collected string has {} characters", data.size());
    else
        Trace(Severity::Error, L"There is no collected string");
    return m_valid;
}

bool BstrFieldReader::ReadNumber(int32_t& number)
{
    return ReadHeader(kNumberMarker, number);
}

bool BstrFieldReader::ReadText(std::wstring_view& text)
{
    text = {};
    int32_t length = 0;
    if (!ReadHeader(kTextMarker, length))
        return false;
    // A length equal to the rest is refused too, since no unit would be left for the separator.
    if (length < 0 || static_cast<size_t>(length) >= m_rest.size())
        return Fail();

    size_t end = length;
    // With a declared length of 3 but "hello`#1`" in the string, unit 3 is no separator, so the
    // search goes on to the one before "#" and the text becomes "hello".
    if (m_rest[end] != kSeparator) {
        Trace(Severity::Information, L"A text does not end after its {} characters", length);
        end = FindNextItem(end);
        if (end == kNotFound)
            return Fail();
    }
    text = UpToZero(m_rest.substr(0, end));
    m_rest.remove_prefix(end + 1);
    return true;
}

bool BstrFieldReader::ReadStrings(std::vector<std::wstring>& texts, bool lower)
{
    int32_t count = 0;
    // The count comes from the string, so the reserve is capped by what can fit: a count of
    // 1000000 with 300 units left reserves 100 more places.
    if (ReadNumber(count) && count > 0)
        texts.reserve(texts.size() + std::min<size_t>(count, Remaining() / kShortestText));

    for (int32_t i = 0; m_valid && i < count; ++i) {
        std::wstring_view text;
        ReadText(text);
        texts.push_back(Copy(text, lower));
    }
    return m_valid;
}

bool BstrFieldReader::ReadGroupText(std::wstring_view tag, std::wstring& text, bool lower)
{
    if (!ReadTag(tag))
        return false;

    std::wstring_view found;
    ReadText(found);
    // A wrong tag has left the result untouched by now, but a text that fails after a good tag
    // empties it.
    text = Copy(found, lower);
    return m_valid;
}

bool BstrFieldReader::ReadGroupStrings(std::wstring_view tag, std::vector<std::wstring>& texts, bool lower)
{
    return ReadTag(tag) && ReadStrings(texts, lower);
}

bool BstrFieldReader::ReadTag(std::wstring_view tag)
{
    std::wstring_view found;
    if (!ReadText(found))
        return false;
    if (found != tag) {
        Trace(Severity::Information, L"Found \"{}\" in place of the tag \"{}\"", found, tag);
        return Fail();
    }
    return true;
}

// Both kinds of item begin with a marker, a number and a separator.
bool BstrFieldReader::ReadHeader(wchar_t marker, int32_t& number)
{
    number = 0;
    if (!m_valid || m_rest.empty() || m_cancellation.IsRequested())
        return Fail();
    if (m_rest.front() != marker) {
        Trace(Severity::Error, L"An item begins with \"{}\" in place of \"{}\"", m_rest.substr(0, 1),
              std::wstring_view(&marker, 1));
        return Fail();
    }

    const size_t end = m_rest.find(kSeparator);
    if (end == kNotFound)
        return Fail();
    // For "#-12`" the separator is at 4, so units 1 to 3 give -12 and five units are dropped.
    number = StringUtilities::ToInt(m_rest.substr(1, end - 1));
    m_rest.remove_prefix(end + 1);
    return true;
}

// The position of the first separator that has the start of an item behind it.
size_t BstrFieldReader::FindNextItem(size_t from)
{
    for (size_t i = from; i + 1 < m_rest.size(); ++i) {
        if (m_rest[i] == kSeparator && (m_rest[i + 1] == kNumberMarker || m_rest[i + 1] == kTextMarker))
            return i;
        // The search may run over a long text, so it looks for a stop at every 16384th position. A
        // stop ends it as if nothing were found, and ReadText then fails.
        if (i % kUnitsPerStopTest == 0 && m_cancellation.IsRequested())
            break;
    }
    return kNotFound;
}

bool BstrFieldReader::Fail()
{
    m_valid = false;
    return false;
}

} // namespace hexpane
