// What every tag handler works with while one tag is handled: the view, the
// surface it lays out on, the parser's word buffer and the tag text.
#pragma once

#include "engine/base/RefString.h"
#include "engine/elements/Elements.h"
#include "engine/view/wxHtml.h"

class DrawSurface;

class TagHandlerBase {
public:
    TagHandlerBase(wxHtml& view, DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText)
        : v(view), dc(dc), wordPosition(wordPosition), wordBuffer(wordBuffer), tag(tagText) {}

protected:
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
};
