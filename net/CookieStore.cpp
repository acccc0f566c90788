/*
 * Keeps the shared cookie list ordered from newest to oldest, which lets both limits drop the
 * oldest entries by position alone.
 */
#include "net/CookieStore.h"

#include "net/URLTransfer.h"

#include <cstring>

namespace {
bool Same(const RefString& a, const RefString& b) { return std::strcmp(a.Text(), b.Text()) == 0; }
}  // namespace

void StoreCookie(const CookieEntry& cookie) {
    PointerList& list = URLTransfer::CookieList;
    // Counts the host's other cookies, not the one being replaced: 49 stay and the 50th goes,
    // leaving room for the new one.
    int ofHost = 0;
    PointerListIterator it(list);
    void* data;
    while (it.Next(data)) {
        CookieEntry* c = static_cast<CookieEntry*>(data);
        if (!Same(c->host, cookie.host)) continue;
        // Newest first: past the limit every further one of the host is older.
        if ((Same(c->name, cookie.name) && Same(c->path, cookie.path)) || ++ofHost >= kCookiesPerHost) {
            it.RemoveCurrent();
            delete c;
        }
    }
    list.Prepend(static_cast<void*>(new CookieEntry(cookie)));
    while (list.Count() > kCookiesInAll && list.PopBack(data)) delete static_cast<CookieEntry*>(data);
}
