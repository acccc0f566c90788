// The first tag handler: the raw and skip modes of PLAINTEXT, COMMENT,
// SCRIPT and NOFRAMES, which every tag is offered in every mode.
#include "engine/elements/Elements.h"
#include "engine/elements/PageElement.h"
#include "engine/tags/TextStyle.h"
#include "engine/view/wxHtml.h"

int wxHtml::HandleRawModeTag(DrawSurface* dc, char**, char*, char* tagText) {
    auto raw = [&] { AddRawTag(*this, tagText); };
    // The rawText test makes a PLAINTEXT inside another raw section fall through unhandled.
    if (TagIs(tagText, "PLAINTEXT") && !rawText) {
        styleBits |= kStyleTeletype;
        ApplyFont(dc);
        if (analysisMode) raw();
        rawText = 1;
        return 1;
    }
    if (TagIs(tagText, "/PLAINTEXT") && rawText) {
        if (analysisMode) raw();
        styleBits &= ~kStyleTeletype;
        ApplyFont(dc);
        rawText = 0;
        return 1;
    }
    // COMMENT sets both flags: rawText marks the raw section and skipText holds back its words.
    // The end tag must clear both, or the rest of the page would stay hidden.
    if (TagIs(tagText, "COMMENT") && !rawText) {
        rawText = 1;
        skipText = 1;
        return 1;
    }
    if (TagIs(tagText, "/COMMENT") && rawText) {
        rawText = 0;
        skipText = 0;
        return 1;
    }
    // Matched by its start because SCRIPT can carry attributes.
    if (TagStarts(tagText, "SCRIPT")) {
        rawText = 1;
        skipText = 1;
        return 1;
    }
    if (TagIs(tagText, "/SCRIPT")) {
        rawText = 0;
        skipText = 0;
        return 1;
    }
    if (TagIs(tagText, "NOFRAMES")) {
        raw();
        // The contents are hidden only where frames are shown, and kept in analysis. The end tag
        // tests the same condition, so change the two together.
        if (!analysisMode && framesEnabled) {
            rawText = 1;
            skipText = 1;
        }
        return 1;
    }
    if (TagIs(tagText, "/NOFRAMES")) {
        raw();
        if (!analysisMode && framesEnabled) {
            rawText = 0;
            skipText = 0;
        }
        return 1;
    }
    return 0;
}
