#pragma once

#include "base/platform/Cancellation.h"
#include "phishing/page/PageDomData.h"
#include "phishing/page/PageLists.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The inside of DOMDataExtraction::ProcessPageData, which catches whatever these throw.
namespace hexpane {

// What the steps of one run work on.
struct Extraction {
    bool IsStopRequested() const { return cancellation.IsRequested(); }

    PageDomData& input;
    const Configuration& configuration;
    CPageAnalysisData& page;
    const UrlData& pageUrl;
    bool testMode;
    Cancellation& cancellation;
    PageLists& lists;
};

// The two ways in. Each gives false when it did not get to the end.
bool ParseCollectedData(const Extraction& run);
bool ReadWalkedPage(const Extraction& run);

// The rest is what they share. Texts are in lower case unless said otherwise.

// Takes the text in any case.
void ProcessBodyText(std::wstring_view bodyText, TextData& text, const Configuration& configuration);

// Runs the label scan over the body's HTML, which must be in the record, as must the forms.
void ProcessLabels(CPageAnalysisData& page);

// Gives each form the labels that the scan found for it: by position when the lists are as long, else by action.
void MatchFormList(std::vector<FormRecord>& forms, std::span<const HtmlFormText> htmlForms);

// Page URLs enter the record through these, each read as the browser reads it on the page (ReadReference), or without
// regard to the page where no host is taken from them (ReadWrittenUrl).

// Works out scheme, host and extension of the form's action, if it has one.
void ReadFormAction(FormRecord& form, const UrlData& pageUrl);

void AddHiddenInput(FormRecord& form, std::wstring name, std::wstring value);
bool IsEmailLike(std::wstring_view text);

// Sets the form's flags from its counts, and counts it for the page.
void FinishForm(FormRecord& form, CPageAnalysisData& page);

void ReadWrittenUrls(std::vector<std::wstring>& urls);

// An image without an extension is not recorded.
void SetBackgroundImage(CPageAnalysisData& page, std::wstring image);
// Records the host from which the browser fetches the icon. An empty reference names none, and changes nothing.
void SetFavicon(CPageAnalysisData& page, std::wstring_view url);

} // namespace hexpane
