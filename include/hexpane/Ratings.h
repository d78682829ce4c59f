#pragma once

#include <hexpane/ObjectModel.h>
#include <hexpane/SiteStatus.h>

#include <wtypes.h>

// Site ratings, as the module offers them to the host and to the product's other modules. A text that goes in may be a
// BSTR or a plain string; one that comes out is a BSTR that the caller frees. Everything that a requester is handed is
// read-only, so any thread may use it.
namespace hexpane {

enum class SafetyRating : uint32_t {
    Trusted = 0,  // "r"
    Safe = 1,     // "g"
    Untested = 2, // no rating
    Caution = 3,  // "w"
    Unsafe = 4,   // "b"
};

enum class BusinessRating : uint32_t {
    Good = 1,     // "g" or "r"
    Untested = 2, // no rating
    Bad = 4,      // "w" or "b"
};

// Names a look-up that is under way.
using RatingRequestId = uint32_t;
inline constexpr RatingRequestId kNoRatingRequest = 0;

// Names a requester. Those that serve a browser instance use its id.
using RatingOwnerId = uint32_t;
inline constexpr RatingOwnerId kInvalidRatingOwner = 0xFFFFFFFF;

// With this, as with S_OK, a provider says that it has taken a request.
inline constexpr HRESULT kRatingUnderWay = MakeResult(0x8004016C);

// URLs after this many are left out of a request and of its answer.
inline constexpr uint32_t kMaxUrlsPerRequest = 150;

struct IStringList : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{18C883DB-2823-4172-A21A-41D255A1B8FD}");

    virtual HRESULT GetAt(uint32_t index, BSTR* text) = 0; // 3: E_INVALIDARG past the end
    virtual HRESULT GetCount(uint32_t* count) = 0;         // 4
};

// The detail of a site's safety status.
struct IThreatInfo : IStatusDetail {
    static constexpr GUID kIid = MakeGuid("{0B45053B-FAFE-40A3-8E26-3BEF9ACB9E62}");

    virtual HRESULT GetSite(BSTR* site) = 0;               // 5
    virtual HRESULT GetComputerCount(uint32_t* count) = 0; // 6
    virtual HRESULT GetIdentityCount(uint32_t* count) = 0; // 7
    virtual HRESULT GetAnnoyCount(uint32_t* count) = 0;    // 8
    virtual HRESULT GetPhishingCount(uint32_t* count) = 0; // 9
    virtual void Destroy() = 0;                            // 10: the destructor slot; use Release
};

// The detail of a site's business status. A list that was not read is null, with S_OK.
struct IShoppingInfo : IStatusDetail {
    static constexpr GUID kIid = MakeGuid("{64F845AF-CF60-4717-B6AE-E86AC1F4EECA}");

    virtual HRESULT GetSite(BSTR* site) = 0;                       // 5
    virtual HRESULT GetShoppingCount(uint32_t* count) = 0;         // 6
    virtual HRESULT GetShoppingFlags(uint32_t* flags) = 0;         // 7
    virtual HRESULT GetBrands(IStringList** brands) = 0;           // 8
    virtual HRESULT GetAuthResellers(IStringList** resellers) = 0; // 9
    virtual HRESULT GetMerchants(IStringList** merchants) = 0;     // 10
    virtual void Destroy() = 0;                                    // 11: the destructor slot; use Release
};

// The detail of the status that asks the host to protect a page's forms. Its id holds the bands of the site's two
// scores: one of the bits 0 to 3 for the first and one of 4 to 7 for the second, 25 points a band.
struct IPIIStatusDetail : IStatusDetail {
    static constexpr GUID kIid = MakeGuid("{BCF8F874-B3F6-4D39-B06D-B91E161B5236}");

    virtual HRESULT GetFieldList(BSTR* fields) = 0;    // 5: ascending indices, as "3,7,12"
    virtual HRESULT GetDetailText(BSTR* text) = 0;     // 6
    virtual HRESULT GetDocumentUrl(BSTR* url) = 0;     // 7
    virtual HRESULT GetRatedSite(BSTR* site) = 0;      // 8
    virtual HRESULT GetDocumentText(BSTR* text) = 0;   // 9
    virtual HRESULT GetSecureFlag(uint8_t* flag) = 0;  // 10: the rating asks for https, and the page has it
    virtual HRESULT GetLetterSFlag(uint8_t* flag) = 0; // 11: the protection letter is "s"
    virtual void Destroy() = 0;                        // 12: the destructor slot; use Release
};

// A record's table of numbers by name.
struct INamedValueMap : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{EF313E58-F4BF-4A27-BF10-802A688F457E}");

    virtual HRESULT Clear() = 0;                                      // 3
    virtual HRESULT Lookup(const wchar_t* name, uint32_t* value) = 0; // 4: 0, and S_OK, for an unknown name
    virtual HRESULT GetCount(uint32_t* count) = 0;                    // 5
    virtual HRESULT Reset() = 0;                                      // 6: back to the first name
    virtual HRESULT Next(BSTR* name) = 0;                             // 7: S_FALSE at the end
};

// What the rating service says about the protection of a site's forms.
struct IRatingResult : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{AAC9038C-AEBC-4A32-AB91-08C162FF3408}");

    virtual HRESULT GetText1(BSTR* text) = 0; // 3: the protection letter: "y", "s", "n" or "unknown"
    virtual HRESULT GetText2(BSTR* text) = 0; // 4: the fields to protect: "*", or indices between commas
    virtual HRESULT GetText3(BSTR* text) = 0; // 5: the page rule: "h", "dc" or empty
    virtual HRESULT GetText4(BSTR* text) = 0; // 6: a text for the host
    virtual HRESULT GetText5(BSTR* text) = 0; // 7: the first score
    virtual HRESULT GetText6(BSTR* text) = 0; // 8: the second score
};

// One record for each URL of a request, in its order. An index past the end gives E_INVALIDARG and writes nothing.
struct IRatingCollection : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{4C014FBF-702E-457D-B3AE-623A0AD37F9D}");
    static constexpr GUID kAlternateIid = MakeGuid("{6373C240-C6C4-4D3D-AD98-FD8820BE2DB2}");

    // Either object may come back null. S_FALSE, here and from GetRecord, means that a part could not be made.
    virtual HRESULT GetAt(uint32_t index, SafetyRating* safety, BusinessRating* business, IThreatInfo** threats,
                          IShoppingInfo** shopping) = 0;                   // 3
    virtual HRESULT GetSite(uint32_t index, BSTR* site) = 0;               // 4
    virtual HRESULT GetCount(uint32_t* count) = 0;                         // 5
    virtual HRESULT GetRecord(uint32_t index, IRatingResult** record) = 0; // 6
};

struct IRatingCallback : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{D81F4A98-2CD7-4339-B072-3376746C7A3C}");

    // Comes on the provider's worker thread or, for an answer given at once, on the requester's own. After a failure
    // the collection still holds the ratings that were cached; the others are Untested. It is null when there was no
    // memory for it.
    virtual HRESULT OnRatingsComplete(IRatingCollection* ratings, HRESULT result, uint64_t context1,
                                      uint64_t context2) = 0; // 3
};

// How the result pages of one search engine are annotated.
struct IAnnotationData : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{98B7B9D7-9E17-4F60-8930-45207948709F}");

    // A script that is not loaded comes as the name of its file.
    virtual HRESULT GetScriptCount(uint32_t* count) = 0;                              // 3
    virtual HRESULT GetScript(uint32_t index, BSTR* text, uint8_t* loaded) = 0;       // 4
    virtual HRESULT GetCommonScriptCount(uint32_t* count) = 0;                        // 5
    virtual HRESULT GetCommonScript(uint32_t index, BSTR* text, uint8_t* loaded) = 0; // 6
    virtual HRESULT GetName(BSTR* name) = 0;                                          // 7: in lower case
    virtual HRESULT MatchesSubFramePattern(const wchar_t* hostName) = 0;              // 8: S_OK or S_FALSE
    virtual HRESULT GetParseDelay(const wchar_t* url, uint32_t* milliseconds) = 0;    // 9: E_FAIL when it has none
};

// The process-wide service that the site-rating plug-in registers with the host.
struct ISiteRatingProvider : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{4D60A297-4B08-4016-877A-DCB8200E2F78}");

    // The rating service cannot be asked synchronously: these two always fail.
    virtual HRESULT GetRatings(IStringList* urls, const wchar_t* requestText, IRatingCollection** ratings) = 0; // 3
    virtual HRESULT GetRating(const wchar_t* url, SafetyRating* safety, BusinessRating* business, IThreatInfo** threats,
                              IShoppingInfo** shopping, BSTR* site, IRatingResult** record) = 0; // 4

    // S_OK with kNoRatingRequest means that the callback has already run, be it with a failure.
    virtual HRESULT GetRatingAsync(RatingOwnerId owner, const wchar_t* url, IRatingCallback* callback,
                                   uint64_t context1, uint64_t context2, RatingRequestId* request) = 0; // 5
    virtual HRESULT GetRatingsAsync(RatingOwnerId owner, IStringList* urls, const wchar_t* requestText,
                                    IRatingCallback* callback, uint64_t context1, uint64_t context2,
                                    RatingRequestId* request) = 0; // 6

    // The rated site and the URL of an owner's current page. The getters give S_FALSE for an owner that set neither.
    virtual HRESULT SetInstanceText(RatingOwnerId owner, const wchar_t* text) = 0; // 7
    virtual HRESULT GetInstanceText(RatingOwnerId owner, BSTR* text) = 0;          // 8
    virtual HRESULT SetInstanceUrl(RatingOwnerId owner, const wchar_t* url) = 0;   // 9
    virtual HRESULT GetInstanceUrl(RatingOwnerId owner, BSTR* url) = 0;            // 10

    // Neither waits for a callback that is already on its way.
    virtual HRESULT CancelRequest(RatingRequestId request, RatingOwnerId owner) = 0; // 11: S_FALSE when too late
    virtual HRESULT CancelRequestsOf(RatingOwnerId owner) = 0;                       // 12

    virtual HRESULT MatchSearchUrl(const wchar_t* url, IAnnotationData** engine) = 0;   // 13: S_FALSE for no match
    virtual HRESULT GetSearchEngine(const wchar_t* name, IAnnotationData** engine) = 0; // 14
    virtual HRESULT MatchUrlList(const wchar_t* hostName, BSTR* engineName) = 0;        // 15: S_FALSE for no match
    virtual HRESULT GetReportServerUrl(BSTR* url) = 0;                                  // 16: may be empty

    virtual HRESULT QueryServiceValue(const wchar_t* name, BSTR* value) = 0; // 17: E_NOTIMPL
    virtual HRESULT ShutdownService() = 0;                                   // 18: the next look-up connects again

    // The owner operations are spelt out here because two more follow them.
    virtual IObjectOwner* GetOwner() = 0;                 // 19
    virtual void SetOwner(IObjectOwner* owner) = 0;       // 20
    virtual HRESULT AttachOwner(IObjectOwner* owner) = 0; // 21
    virtual HRESULT Uninit() = 0;                         // 22
    virtual HRESULT Init() = 0;                           // 23
};

} // namespace hexpane
