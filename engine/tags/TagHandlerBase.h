// What every tag handler works with while one tag is handled: the view, the
// surface it lays out on, the parser's word buffer and the tag text.
#pragma once

#include <cstring>

#include "base/RefString.h"
#include "engine/elements/Elements.h"
#include "engine/tags/TextStyle.h"
#include "engine/view/wxHtml.h"

class DrawSurface;

// How a table entry's name is compared with the tag text, ignoring case.
enum class TagMatch {
    Whole,   // the tag text is the name
    Prefix,  // the tag text begins with the name; attributes follow it
    Word,    // the name alone, or followed by a blank and attributes
};

// One row of a handler's tag table: a tag, how it is matched, and the member
// that handles it with the row's argument. A member that returns 0 declines
// the tag, and the rows after it are tried: the rows are tried in order and
// the first that takes the tag ends the search.
template <class Handler>
struct TagRow {
    const char* name;
    TagMatch match;
    int (Handler::*handle)(int);
    int argument;
};

class TagHandlerBase {
public:
    TagHandlerBase(wxHtml& view, DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText)
        : v(view), dc(dc), wordPosition(wordPosition), wordBuffer(wordBuffer), tag(tagText),
          attributes(TagAttributes(tagText)) {}

protected:
    // Whether the tag text begins with name (ignoring case). The attributes
    // are then read from just after the name: a line feed between the name
    // and the first attribute is dropped by the scanner, so no blank need
    // follow the name.
    bool Named(const char* name) {
        if (!TagStarts(tag, name)) return false;
        attributes = tag + strlen(name);
        return true;
    }

    // Whether the tag text matches name as match says; a match moves the
    // attributes to just after the name.
    bool Matches(const char* name, TagMatch match) {
        size_t length = strlen(name);
        if (match == TagMatch::Whole) return TagIs(tag, name);
        if (!TagStarts(tag, name)) return false;
        if (match == TagMatch::Word && tag[length] != 0 && tag[length] != ' ') return false;
        attributes = tag + length;
        return true;
    }

    // Offers the tag to the rows of table in order, handled by handler
    // (this handler itself): 1 if one took it.
    template <class Handler, size_t N>
    int Dispatch(Handler* handler, const TagRow<Handler> (&table)[N]) {
        for (const TagRow<Handler>& row : table)
            if (Matches(row.name, row.match) && (handler->*row.handle)(row.argument)) return 1;
        return 0;
    }

    // The tag text itself, as an element.
    void Raw() { AddRawTag(v, tag); }
    void RawInAnalysis() {
        if (v.analysisMode) Raw();
    }

    wxHtml& v;
    DrawSurface* dc;
    char** wordPosition;
    char* wordBuffer;
    char* tag;
    char* attributes;  // where the tag's attributes begin
};
