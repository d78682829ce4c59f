#pragma once

#include <hexpane/Ratings.h>
#include <hexpane/Variants.h>

// How the provider, a look-up and the client of the rating service see each other.
namespace hexpane {

class CLookup;

// Both are successes by their sign.
inline constexpr HRESULT kLookupFull = ERROR_TOO_MANY_LINKS;
inline constexpr HRESULT kNoSuchString = ERROR_NOT_FOUND;

enum class ShoppingList : uint32_t {
    OfficialBrands = 1,
    AuthorisedResellers = 2,
};

// One request and, once it is answered, its result. An index counts the URLs in the order in which they were added; one
// past the end gives E_INVALIDARG.
struct ILookup : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{B51D9D25-4C01-4205-A81D-9639377D6D11}");

    virtual HRESULT Clear() = 0;                                                                 // 3
    virtual HRESULT SetRequestString(const wchar_t* text) = 0;                                   // 4
    virtual HRESULT GetRequestString(BSTR* text) = 0;                                            // 5
    virtual HRESULT AddURL(const wchar_t* url) = 0;                                              // 6: or kLookupFull
    virtual HRESULT GetCount(uint32_t* count) = 0;                                               // 7
    virtual HRESULT GetURL(uint32_t index, BSTR* url) = 0;                                       // 8
    virtual HRESULT GetRatedSite(uint32_t index, BSTR* site) = 0;                                // 9
    virtual HRESULT GetString(uint32_t index, const wchar_t* name, BSTR* text) = 0;              // 10: or kNoSuchString
    virtual HRESULT GetShoppingFlags(uint32_t index, uint32_t* flags) = 0;                       // 11
    virtual HRESULT GetMerchants(uint32_t index, IStringList** merchants) = 0;                   // 12
    virtual HRESULT GetShoppingList(uint32_t index, ShoppingList which, IStringList** list) = 0; // 13
    virtual HRESULT GetNamedValues(uint32_t index, INamedValueMap** values) = 0;                 // 14
    virtual HRESULT GetCategoryRating(uint32_t index, const wchar_t* category, uint32_t* count) = 0; // 15
    virtual HRESULT BuildRequest(IVariantArray** request) = 0;                                       // 16
    virtual HRESULT Reserved17() = 0;
    virtual HRESULT Reserved18() = 0;
    virtual HRESULT ParseReply(IVariantArray* reply) = 0;                  // 19
    virtual HRESULT GetRecord(uint32_t index, IRatingResult** record) = 0; // 20
};

struct ILookupCallback : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{0E1E13B1-6426-4AE3-8B16-6A99BB323403}");

    virtual HRESULT OnLookupComplete(CLookup* lookup, RatingRequestId request, HRESULT status) = 0; // 3
};

struct ILookupService : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{04C9A7E6-8B2F-44DF-A575-F3B9349FE168}");

    // Neither synchronous entry is supported.
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT SyncLookup(CLookup* lookup, uint32_t reserved1, void* reserved2) = 0; // 4

    // With S_OK and a request id, the callback follows once, on the dispatch worker, unless Shutdown comes first. With
    // kNoRatingRequest the look-up is as complete as it will be.
    virtual HRESULT Lookup(CLookup* lookup, ILookupCallback* callback, RatingRequestId* request,
                           uint32_t reserved) = 0;                    // 5
    virtual HRESULT Cancel(RatingRequestId request) = 0;              // 6: E_NOTIMPL
    virtual HRESULT Shutdown() = 0;                                   // 7
    virtual HRESULT QueryValue(const wchar_t* name, BSTR* value) = 0; // 8: E_NOTIMPL
};

} // namespace hexpane
