// What every tag handler works with while one tag is handled: the view, the
// surface it lays out on, the parser's word buffer and the tag text.
#pragma once

#include <cstring>

#include "engine/base/RefString.h"
#include "engine/elements/Elements.h"
#include "engine/tags/TextStyle.h"
#include "engine/view/wxHtml.h"

class DrawSurface;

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
