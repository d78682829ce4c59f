#pragma once

#include <cstdint>

namespace hexpane {

// The value of a page that an expression looks at. An image may hold any byte here; those without a name have no value.
enum class FieldId : uint8_t {
    UrlScheme = 0,                  // text
    UrlPassword = 1,                // text
    UrlUserName = 2,                // text
    UrlHost = 3,                    // text
    Url = 4,                        // text
    CredentialFormHosts = 5,        // texts
    Title = 6,                      // text with its words
    BodyText = 7,                   // text with its words
    ImagePaths = 8,                 // texts
    TrustedImageCount = 9,          // integer with the name of the most frequent trusted domain
    LabelText = 10,                 // text with its words
    VisibleParagraphCount = 11,     // integer
    UntrustedLinkCount = 12,        // integer
    FormCount = 13,                 // integer
    HostIsSingleLabel = 14,         // boolean
    HostIsIpAddress = 15,           // boolean
    CredentialFormSubmitTexts = 16, // texts
    Links = 17,                     // texts
    ScriptTexts = 18,               // texts
    TrustedLinkCount = 19,          // integer with the name of the most frequent trusted domain
    UrlPath = 20,                   // text
    FormActions = 21,               // texts
    PasswordInputCounts = 22,       // integers
    TrustedScriptHostCount = 23,    // integer
    ImageCount = 24,                // integer
    BackgroundImageExtension = 25,  // text
    Unsupported = 26,               // has no value
    UrlExtension = 27,              // text
    AnchorTexts = 28,               // text
    LinkCount = 29,                 // integer
    FaviconHost = 30,               // text
    ElementCount = 31,              // integer
    LiveMode = 32,                  // boolean
    CopyrightOwners = 33,           // texts with their words
    EndOfPage = 34,                 // boolean
};

} // namespace hexpane
