// The view's cache operations work on the shared tables only, never on the
// view's own state.
#include "engine/cache/DocumentCache.h"
#include "engine/view/wxHtml.h"

// Views share one table, so adding a URL here replaces a record that another view stored under it.
void wxHtml::AddToCache(const RefString& url, const RefString& localFile, const RefString& lastModified,
                        const RefString& expires, int errorFlag, const RefString& contentType, int head) {
    SharedDocumentCache().Add(url, localFile, lastModified, expires, errorFlag, contentType, head);
}

int wxHtml::LookupCache(const RefString& url, RefString* localFile, RefString* lastModified,
                        RefString* expires, int* errorFlag, RefString* contentType, int head) {
    return SharedDocumentCache().Lookup(url, localFile, lastModified, expires, errorFlag, contentType, head);
}

int wxHtml::RemoveFromCache(const RefString& url) { return SharedDocumentCache().Remove(url); }

// The list receives the live records, so removing, replacing or clearing entries through any view
// leaves its pointers dangling.
void wxHtml::ListCacheEntries(PointerList& list) { SharedDocumentCache().List(list); }

// This also drops the shared images and sends the media close command.
void wxHtml::ClearCache() { ClearAllCaches(); }
