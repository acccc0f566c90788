// Centred blocks and the font tags: CENTER, BASEFONT and FONT.
#include <cstdlib>

#include "engine/draw/SurfaceColours.h"
#include "engine/tags/MediaTagHandler.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

using media_tags::DecimalOf;
using media_tags::Is;

// Applies centring, the page's base font size and FONT's colour, size and face to the view's
// current style. Font saves the style before changing it and FontClose restores it, whereas
// BaseFont saves nothing, so its size stays in force and later FONT sizes count from it. Center
// ends the line before it changes centerBlock, except in a table, where just the flag and the raw
// tag are handled.
int MediaTagHandler::Center(int on) {
    if (on) {
        if (!v.tableDepth) v.EndLine(dc);
        Raw();
        if (!v.tableDepth) v.lineBreakPending = 1;
    } else {
        if (!v.tableDepth) {
            v.EndLine(dc);
            v.lineBreakPending = 1;
        }
        Raw();
    }
    v.centerBlock = on;
    return 1;
}

// With a normal size of 12, "+1" becomes size 4 and gives 14 points, while "5" gives 16.
int MediaTagHandler::BaseFontSize(const RefString& value) const { return BaseFontPoints(value.Text(), v.fontSizeN0); }

int MediaTagHandler::BaseFont(int) {
    Raw();
    Attributes([&](const RefString& name, const RefString& value) {
        if (!Is(name, "SIZE")) return;
        v.baseFontSize = v.fontSize = BaseFontSize(value);
        v.ApplyFont(dc);
    });
    return 1;
}

int MediaTagHandler::Font(int) {
    RawInAnalysis();
    v.PushStyle();
    Attributes([&](const RefString& name, const RefString& value) {
        if (Is(name, "COLOR")) {
            if (value.Text()[0] == '#') {
                long rgb = v.NearestColour(std::strtol(value.Text() + 1, nullptr, 16));
                // The masks keep the low 24 bits, red highest: 0xFF8000 splits into 255, 128 and
                // 0.
                v.textColour = SharedColour(((rgb >> 16) & 255) << 16 | ((rgb >> 8) & 255) << 8 | (rgb & 255));
            } else {
                v.textColour = FindHtmlColour(value.Text());
            }
            if (dc) dc->SetTextForeground(ToSurfaceColour(v.textColour));
        } else if (Is(name, "SIZE")) {
            // The remainder lies between -6 and 6, so a huge number cannot overflow the sum. From
            // a base of 12, "+2" gives 14 and "-3" gives 9.
            v.fontSize = v.baseFontSize + DecimalOf(value) % 7;
        } else if (Is(name, "FACE")) {
            // A face not named here leaves the family as it was.
            if (Is(value, "ARIAL"))
                v.fontFamily = kFontDefault;
            else if (Is(value, "LUCIDA SANS"))
                v.fontFamily = kFontSwiss;
            else if (Is(value, "TIMES ROMAN") || Is(value, "ROMAN"))
                v.fontFamily = kFontRoman;
        }
    });
    v.ApplyFont(dc);
    return 1;
}

int MediaTagHandler::FontClose(int) {
    v.PopStyle();
    // Text after the end tag is drawn in the restored colour, even when
    // its element shares the colour the surface had before the FONT.
    if (dc) dc->SetTextForeground(ToSurfaceColour(v.textColour));
    RawInAnalysis();
    return 1;
}
