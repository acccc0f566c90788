// The page-wide tags: BODY with the page's colours and background, and META
// with its refresh and cache instructions.
#include <cctype>
#include <string>

#include "engine/tags/MediaTagHandler.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

using media_tags::Is;

namespace {

// Reads "%d;%[^=]=%s" without fixed buffers: the count of fields read.
int ScanRefresh(const char* text, int* number, std::string* key, std::string* url) {
    // The fields are read strictly left to right and the count tells the caller which outputs were
    // set: "5" gives 1, "5;url" gives 2, and "5; URL=next.html" gives 3 with number 5, key " URL"
    // (blank included) and url "next.html". Outputs beyond the count keep what the caller put in
    // them.
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    *number = PageInteger(start);
    if (*p != ';') return 1;
    ++p;
    const char* k = p;
    while (*p && *p != '=') ++p;
    // Nothing between the semicolon and the equals sign, as in "5;" or "5;=x", leaves only the
    // number read.
    if (p == k) return 1;
    key->assign(k, static_cast<std::size_t>(p - k));
    if (*p != '=') return 2;
    ++p;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    // The URL ends at the first blank, so anything after it is dropped.
    const char* u = p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (p == u) return 2;
    url->assign(u, static_cast<std::size_t>(p - u));
    return 3;
}

}  // namespace

int MediaTagHandler::Body(int) {
    v.fontSize = v.baseFontSize;
    v.styleBits = 0;
    v.ApplyFont(dc);
    // A printed page keeps the screen's colours and background.
    if (dc == v.GetDrawSurface()) {
        Attributes([&](const RefString& name, const RefString& value) {
            if (Is(name, "BGCOLOR"))
                v.bgColorName = value;
            else if (Is(name, "TEXT"))
                v.textColorName = value;
            else if (Is(name, "LINK"))
                v.linkColorName = value;
            else if (Is(name, "VLINK"))
                v.vlinkColorName = value;
            else if (Is(name, "ALINK"))
                v.alinkColorName = value;
            else if (Is(name, "BACKGROUND") && v.imagesEnabled)
                v.backgroundURL = value;
        });
    }
    // This runs for a printed page too, on the backgroundURL set when the page was on the screen.
    ProjectLink(v.backgroundURL);
    if (!v.analysisMode) v.DrawBackground();
    return 1;
}

int MediaTagHandler::BodyClose(int) {
    v.EndLine(dc);
    v.lineBreakPending = 1;
    return 1;
}

int MediaTagHandler::Meta(int) {
    Raw();
    bool refresh = false, pragma = false;
    RefString content;
    // CONTENT may stand before HTTP-EQUIV, so the attributes are only gathered here and acted on
    // after the scan.
    Attributes([&](const RefString& name, const RefString& value) {
        if (Is(name, "HTTP-EQUIV")) {
            if (Is(value, "REFRESH"))
                refresh = true;
            else if (Is(value, "PRAGMA"))
                pragma = true;
        } else if (Is(name, "CONTENT")) {
            content = value;
        }
    });
    if (refresh && !content.IsEmpty()) {
        int number = 0;
        std::string key, url;
        int read = ScanRefresh(content.Text(), &number, &key, &url);
        if (read >= 1) v.refreshDelay = number;
        if (read >= 2) {
            // The key may still carry the blanks after the semicolon; they are skipped before the
            // comparison.
            std::size_t k = key.find_first_not_of(" \t\r\n");
            // With two fields read, url is still empty, so "5;url=" sets the delay and empties
            // refreshURL.
            if (k != std::string::npos && strcasecmp(key.c_str() + k, "url") == 0) v.refreshURL = url.c_str();
        }
    } else if (pragma && Is(content, "no-cache")) {
        v.RemoveFromCache(v.currentURL);
    }
    return 1;
}
