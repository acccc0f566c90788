// Measuring for the word layout. The wrap test asks for the width of the
// collected words at every blank; measuring the whole text each time makes a
// paragraph cost the square of its length. The wrap test therefore adds the
// width of the part collected since its last call to the sum it kept; where
// the surface cannot promise that a joined text measures as the sum of its
// parts, a sum that lies too close to the margin is checked against the
// whole text, so every decision is the one the whole text would give.
#pragma once

#include "platform/DrawSurface.h"

struct TextExtent {
    float width = 0, height = 0;
};

class WordMeasurer {
public:
    static TextExtent Measure(DrawSurface* dc, const char* text, int length);
    // How far a sum of part widths (parts split before blanks) may lie from
    // the width of the joined text in dc's current font: 0 where the surface
    // measures blank-separated text as the sum of its parts.
    static float Slack(DrawSurface* dc, int parts);
    // The bound for surfaces that promise nothing: rounding to whole pixels
    // and kerning at each join.
    static float GeneralSlack(int parts) { return parts <= 1 ? 0.0f : 1.0f + (float)(parts - 1); }
};
