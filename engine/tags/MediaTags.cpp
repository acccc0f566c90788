// Pictures, background sounds, rules, BASE, image maps with their areas and
// the marquee; and the table through which the handler finds every tag it
// takes, centring, fonts and the body included.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "engine/elements/Elements.h"
#include "engine/parser/HtmlParse.h"
#include "engine/tags/MediaTagHandler.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

using media_tags::DecimalOf;
using media_tags::Is;

// ALIGN of a picture; LEFT and RIGHT make it float at that margin.
int MediaTagHandler::ImageAlign(const RefString& value, int align) {
    if (Is(value, "TOP")) return kAlignTop;
    if (Is(value, "MIDDLE")) return kAlignMiddle;
    if (Is(value, "BOTTOM")) return kAlignBottom;
    if (Is(value, "LEFT")) {
        // The float flag is set while the attributes are still being read; PlaceImage and
        // AlignAfterImage act on it later.
        v.leftFloat = 1;
        return kAlignLeft;
    }
    if (Is(value, "RIGHT")) {
        v.rightFloat = 1;
        return kAlignRight;
    }
    // An unknown word keeps the alignment passed in, which is top unless an earlier ALIGN changed
    // it.
    return align;
}

void MediaTagHandler::ReadImageTag(ImageTag& t) {
    Attributes([&](const RefString& name, const RefString& value) {
        if (Is(name, "SRC")) {
            t.src = value;
        } else if (Is(name, "DYNSRC")) {
            t.dynSrc = value;
        } else if (Is(name, "USEMAP")) {
            t.useMap = value;
        } else if (Is(name, "ALT")) {
            t.alt = value;
        } else if (Is(name, "LOOP")) {
            // -1 stands for endless play; a value with no number at its start gives 0.
            t.loop = Is(value, "INFINITE") ? -1 : DecimalOf(value);
        } else if (Is(name, "ISMAP")) {
            t.isMap = 1;
        } else if (Is(name, "BORDER")) {
            t.border = DecimalOf(value);
        } else if (Is(name, "ALIGN")) {
            t.align = ImageAlign(value, t.align);
        } else if (Is(name, "WIDTH")) {
            t.width = (float)DecimalOf(value);
            // Zero and negative sizes are not counted, so Image then tries to get the size from
            // the file.
            if (t.width > 0) ++t.given;
        } else if (Is(name, "HEIGHT")) {
            t.height = (float)DecimalOf(value);
            if (t.height > 0) ++t.given;
        }
    });
}

// With pictures off the ALT text starts the text that follows, cut to the
// room left.
void MediaTagHandler::AltInstead(const RefString& alt) {
    // The last byte of the buffer is kept for the closing zero, so the copy stops at end and the
    // terminator still fits.
    char* end = wordBuffer + HtmlParse::kWordSize - 1;
    char* w = *wordPosition;
    // A write position outside the buffer leaves both the text and the position untouched.
    if (w < wordBuffer || w > end) return;
    for (const char* a = alt.Text(); *a && w < end; ++a) *w++ = *a;
    *w = 0;
    *wordPosition = w;
}

// Where the picture goes, and the margins and float bottoms it moves.
void MediaTagHandler::PlaceImage(float width, float height, float* ex, float* ey) {
    if (v.leftFloat || v.rightFloat) {
        // A floating picture that would touch or pass the right margin starts at the left margin
        // instead.
        if (v.currentX + width >= v.rightMargin) v.currentX = v.leftMargin;
    } else if (v.activeParse) {
        // Back at the margin on the same line, it would be drawn after the
        // line's other pictures, past the window's edge, where the page's
        // width does not reach.
        v.activeParse->BreakBeforePicture(width);
    }
    *ex = v.currentX;
    *ey = v.currentY;
    // The right margin moves in by the picture's width and becomes its left edge: margin 600 and
    // width 150 put it at 450. From y 100 with height 80, the float bottom is at least 180.
    if (v.rightFloat) {
        v.rightMargin -= width;
        v.rightFloatBottom = std::max(v.rightFloatBottom, v.currentY + height);
        *ex = v.rightMargin;
    } else if (v.leftFloat) {
        // The base margin is added as a gap beside the picture: base 10, x 10 and width 100 move
        // the margin to 120, while the picture ends at 110.
        v.leftMargin = v.baseLeftMargin + v.currentX + width;
        v.leftFloatBottom = std::max(v.leftFloatBottom, v.currentY + height);
    } else {
        // A picture that does not float sets this bottom too, so that a following heading or rule
        // starts below it.
        v.leftFloatBottom = std::max(v.leftFloatBottom, v.currentY + height);
    }
}

void MediaTagHandler::AlignAfterImage(int align, float height) {
    // Text beside a floating picture keeps its height. Otherwise, from y 100 with a picture 60
    // high and characters 20 high, bottom moves the text to 140 and middle to 120.
    if (!v.leftFloat && !v.rightFloat) {
        if (align == kAlignBottom)
            v.currentY = v.currentY + height - v.charHeight;
        else if (align == kAlignMiddle)
            v.currentY = v.currentY + 0.5f * height - 0.5f * v.charHeight;
    }
    // Anchor sets linkHeight to 0, so within a link it grows to the tallest picture.
    v.linkHeight = std::max(v.linkHeight, height);
}

int MediaTagHandler::Image(int) {
    ImageTag t;
    ReadImageTag(t);
    // This comes before the test for pictures being off, so project mode records the source either
    // way.
    ProjectLink(t.src);
    // Without ALT, the source address serves as the text, both in place of the picture and in its
    // element.
    if (t.alt.IsEmpty()) t.alt = t.src;
    if (!v.imagesEnabled) {
        AltInstead(t.alt);
        return 1;
    }
    DrawSurface* own = v.GetDrawSurface();
    bool drawNow = false;
    RefString localFile;
    // The file is opened here only when WIDTH and HEIGHT were not both given above 0. Its size
    // must be known before PlaceImage moves the margins.
    if (t.given < 2 && v.OpenURL(t.src, 1, &localFile, 0, 0, 0) && !localFile.IsEmpty()) {
        v.DrawImageFile(1, own, localFile, v.currentX, v.currentY, &t.width, &t.height);
        // Drawn once its place is known, and only on the screen's own surface.
        drawNow = !v.centerBlock && !v.alignCenter && !v.tableDepth && dc == own;
    }
    float ex, ey;
    PlaceImage(t.width, t.height, &ex, &ey);
    auto* image = new ImageElement(&v, ex, ey, t.width, t.height, t.alt, t.src, t.dynSrc, t.loop, t.isMap, t.useMap,
                                   t.align, t.border);
    image->atRightMargin = v.rightFloat;
    v.AddElement(image);
    // Text after a right float goes on where it was, after a left float at the moved margin, and
    // otherwise just past the picture.
    if (!v.rightFloat) v.currentX = v.leftFloat ? v.leftMargin : v.currentX + t.width;
    if (drawNow) {
        // Copies are passed because DrawImageFile takes the sizes by address, and AlignAfterImage
        // still needs the height in t.
        float w = t.width, h = t.height;
        v.DrawImageFile(0, own, localFile, ex, ey, &w, &h);
    }
    // This moves currentY, so it has to wait until the picture has been placed and drawn.
    AlignAfterImage(t.align, t.height);
    return 1;
}

int MediaTagHandler::Rule(int) {
    v.EndLine(dc);
    if (!v.leftFloat && v.leftFloatBottom != 0) {
        v.currentY = std::max(v.currentY, v.leftFloatBottom);
        // Zero marks the bottom as used, so the next heading or rule does not move down for it
        // again.
        v.leftFloatBottom = 0;
    } else if (v.leftFloat && v.leftFloatBottom < v.currentY) {
        // the layout has passed the floating image's bottom
        v.leftFloat = 0;
        v.leftFloatBottom = 0;
    }
    // The margin goes back to its base only when no picture floats at the left; beside one, the
    // rule starts at the moved margin.
    if (!v.leftFloat) v.leftMargin = v.baseLeftMargin;
    if (v.currentX != v.leftMargin) {
        v.currentY += v.lineHeight;
        v.lineHeight = 0;
    }
    // The width reached must be noted before currentX returns to the margin.
    v.pageWidth = std::max(v.pageWidth, v.currentX);
    v.currentY += v.charHeight;
    v.currentX = v.leftMargin;
    // A rule is at most a few screens wide and high, however big the page's
    // numbers are.
    const int kMaxRule = 100000;
    float span = v.rightMargin - v.leftMargin;
    // By default the rule leaves two base margins free: margins at 20 and 620 with a base of 10
    // give a span of 600 and a width of 580.
    int width = ClampedInt(span - 2 * v.baseLeftMargin, -kMaxRule, kMaxRule);
    int size = 2;
    Attributes([&](const RefString& name, const RefString& value) {
        // Empty values are skipped, which also lets the WIDTH case look at the last character.
        if (value.IsEmpty()) return;
        if (Is(name, "SIZE")) {
            size = std::clamp(DecimalOf(value), 0, kMaxRule);
        } else if (Is(name, "WIDTH")) {
            int n = DecimalOf(value);
            // A percentage is taken of the span between the margins, so "50%" of 600 gives 300; a
            // plain number is the width itself.
            width = value.Text()[value.Length() - 1] == '%' ? ClampedInt(span * (double)n * 0.01, 0, kMaxRule)
                                                           : std::clamp(n, 0, kMaxRule);
        }
    });
    float x0 = (v.rightMargin - width) * 0.5f + v.leftMargin;
    if (v.analysisMode)
        Raw();
    else
        v.AddElement(new RuleElement(&v, x0, v.currentY, (float)width, (float)size));
    v.EndLine(dc);
    v.lineBreakPending = 1;
    // Set after EndLine, the rule's thickness counts as the line height, so the next move down by
    // lineHeight takes it into account.
    v.lineHeight = (float)size;
    return 1;
}

int MediaTagHandler::BackgroundSound(int) {
    // The source is also kept locally, so a tag without SRC queues nothing even when the view
    // still holds an earlier sound.
    RefString src;
    Attributes([&](const RefString& name, const RefString& value) {
        if (Is(name, "SRC")) {
            src = value;
            v.bgSoundURL = value;
        } else if (Is(name, "LOOP")) {
            v.bgSoundLoop = Is(value, "INFINITE") ? -1 : DecimalOf(value);
        }
    });
    // A sound is queued only until layout is done, and once for the same source and position, so
    // that laying out the same tag again adds no second load.
    if (!v.layoutDone && !src.IsEmpty() && !v.IsQueuedAt(src, v.currentX, v.currentY)) {
        PendingLoad* load = new PendingLoad;
        load->soundURL = src;
        load->x = v.currentX;
        load->y = v.currentY;
        v.mediaQueue.Append(load);
    }
    return 1;
}

int MediaTagHandler::Base(int) {
    Raw();
    // An attribute the tag lacks leaves the earlier base address or target in force.
    Attributes([&](const RefString& name, const RefString& value) {
        if (Is(name, "HREF"))
            v.baseURL = value;
        else if (Is(name, "TARGET"))
            v.defaultTarget = value;
    });
    return 1;
}

int MediaTagHandler::Map(int) {
    Raw();
    Attributes([&](const RefString& name, const RefString& value) {
        if (!Is(name, "NAME")) return;
        // The new map goes to the end of the list, where Area looks for the map to fill.
        ImageMap* map = new ImageMap;
        map->name = value;
        v.imageMaps.Append(map);
    });
    // Area and MapClose decline their tags unless this flag is 1.
    v.insideMap = 1;
    return 1;
}

int MediaTagHandler::Area(int) {
    if (v.insideMap != 1) return 0;
    Raw();
    // An area without SHAPE counts as a rectangle.
    RefString shape = "rect", href, coords;
    Attributes([&](const RefString& name, const RefString& value) {
        if (Is(name, "SHAPE"))
            shape = value;
        else if (Is(name, "HREF"))
            href = value;
        else if (Is(name, "COORDS"))
            coords = value;
    });
    void* last = nullptr;
    // The area joins the newest map; with an empty list no area is made, but its link below is
    // still recorded for a project.
    if (v.imageMaps.Last(last)) {
        MapArea* area = new MapArea;
        area->shape = shape;
        area->href = href;
        area->coords = coords;
        static_cast<ImageMap*>(last)->areas.Append(area);
    }
    ProjectLink(href);
    return 1;
}

int MediaTagHandler::MapClose(int) {
    if (v.insideMap != 1) return 0;
    Raw();
    v.EndLineInText(dc);
    v.insideMap = 0;
    return 1;
}

int MediaTagHandler::Marquee(int) {
    v.EndLine(dc);
    // The strings are cleared first so that colours and words of an earlier marquee do not carry
    // over.
    v.marqueeText = "";
    v.marqueeBgColor = "";
    v.marqueeTextColor = "";
    Attributes([&](const RefString& name, const RefString& value) {
        if (Is(name, "BGCOLOR"))
            v.marqueeBgColor = value;
        else if (Is(name, "TEXT"))
            v.marqueeTextColor = value;
    });
    v.pageWidth = std::max(v.pageWidth, v.currentX);
    v.currentY += v.lineHeight;
    v.currentX = v.leftMargin;
    // Font size and style are copied now, since the view's own may change after this tag.
    v.marqueeFontSize = v.fontSize;
    v.marqueeStyleBits = v.styleBits;
    v.lineBreakPending = 1;
    // Without a surface the character size stays 0, and the marquee is then 10 high.
    float wX = 0, hX = 0;
    if (dc) dc->GetTextExtent("X", 1, &wX, &hX);
    // Left edge and width add up to the right margin: margins at 10 and 610 with a base of 10 give
    // x 30 and width 580.
    v.marqueeX = v.leftMargin + 2 * v.baseLeftMargin;
    v.marqueeWidth = v.rightMargin - v.leftMargin - 2 * v.baseLeftMargin;
    v.marqueeHeight = hX + 10;
    v.marqueeCharWidth = wX;
    v.marqueeY = v.currentY;
    v.marqueeOffset = 0;
    if (v.analysisMode)
        Raw();
    else
        v.AddElement(new MarqueeElement(&v, v.marqueeX, v.marqueeY, v.marqueeWidth, v.marqueeHeight));
    // The page goes on 5 below the strip: a character height of 16 makes it 26 high, so from y 200
    // the next position is 231.
    v.currentY = v.marqueeY + v.marqueeHeight + 5;
    // In analysis the words stay in the page, so that regenerating it keeps
    // the marquee whole.
    if (!v.analysisMode) v.skipText = 1;
    return 1;
}

int MediaTagHandler::MarqueeClose(int) {
    v.EndLine(dc);
    if (v.analysisMode) {
        Raw();
    } else {
        // The element was already added by the start tag; its words come from the buffer only now,
        // at the end tag.
        v.marqueeText = wordBuffer;
    }
    // Cleared in both modes, so text after the marquee is shown again.
    v.skipText = 0;
    return 1;
}

// In the order they are tried: a start tag is known by how its text begins
// (BASEFONT before BASE), an end tag by its whole text.
const MediaTagHandler::Row MediaTagHandler::kTags[] = {
    {"CENTER", TagMatch::Prefix, &MediaTagHandler::Center, 1},
    {"/CENTER", TagMatch::Whole, &MediaTagHandler::Center, 0},
    {"IMG", TagMatch::Prefix, &MediaTagHandler::Image, 0},
    {"BGSOUND", TagMatch::Prefix, &MediaTagHandler::BackgroundSound, 0},
    {"HR", TagMatch::Prefix, &MediaTagHandler::Rule, 0},
    {"BASEFONT", TagMatch::Prefix, &MediaTagHandler::BaseFont, 0},
    {"BASE", TagMatch::Prefix, &MediaTagHandler::Base, 0},
    {"BODY", TagMatch::Prefix, &MediaTagHandler::Body, 0},
    {"/BODY", TagMatch::Whole, &MediaTagHandler::BodyClose, 0},
    {"FONT", TagMatch::Prefix, &MediaTagHandler::Font, 0},
    {"/FONT", TagMatch::Whole, &MediaTagHandler::FontClose, 0},
    {"META", TagMatch::Prefix, &MediaTagHandler::Meta, 0},
    {"MAP", TagMatch::Prefix, &MediaTagHandler::Map, 0},
    {"AREA", TagMatch::Prefix, &MediaTagHandler::Area, 0},
    {"/MAP", TagMatch::Whole, &MediaTagHandler::MapClose, 0},
    {"MARQUEE", TagMatch::Prefix, &MediaTagHandler::Marquee, 0},
    {"/MARQUEE", TagMatch::Whole, &MediaTagHandler::MarqueeClose, 0},
};

int MediaTagHandler::Run() { return Dispatch(this, kTags); }

// A new handler is made for each tag, so state that spans tags, such as insideMap or the marquee's
// settings, has to live in the view.
int wxHtml::HandleMediaTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText) {
    return MediaTagHandler(*this, dc, wordPosition, wordBuffer, tagText).Run();
}
