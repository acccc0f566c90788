// The tags that bring outside resources and page-wide settings into a page:
// CENTER, IMG, BGSOUND, HR, BASEFONT, BASE, BODY, FONT, META, MAP with AREA,
// and MARQUEE.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <strings.h>

#include "engine/elements/Elements.h"
#include "engine/draw/SurfaceColours.h"
#include "engine/links/LinkArea.h"
#include "engine/parser/HtmlParse.h"
#include "engine/tags/ClampedNumbers.h"
#include "engine/tags/TagHandlerBase.h"
#include "engine/tags/TextStyle.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

namespace {

bool Is(const RefString& s, const char* text) { return strcasecmp(s.Text(), text) == 0; }

int DecimalOf(const RefString& s) { return PageInteger(s.Text()); }

// Reads "%d;%[^=]=%s" without fixed buffers: the count of fields read.
int ScanRefresh(const char* text, int* number, std::string* key, std::string* url) {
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
    if (p == k) return 1;
    key->assign(k, static_cast<std::size_t>(p - k));
    if (*p != '=') return 2;
    ++p;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    const char* u = p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (p == u) return 2;
    url->assign(u, static_cast<std::size_t>(p - u));
    return 3;
}

class MediaTagHandler : TagHandlerBase {
public:
    using TagHandlerBase::TagHandlerBase;
    int Run();

private:
    // In project mode the pages a compile or verify must visit.
    void ProjectLink(const RefString& href) {
        if (!v.projectMode || href.IsEmpty()) return;
        LinkArea* area = new LinkArea;
        area->href = href;
        area->target = "_self";
        v.linkAreas.Prepend(area);
    }
    template <class F>
    void Attributes(F each) {
        char* cursor = attributes;
        RefString name, value;
        while (v.NextAttribute(&cursor, &name, &value)) each(name, value);
    }
    void Image();
    void Rule();
    void Body();
    void Font();
    void Meta();
    void Marquee();
    int BaseFontSize(const RefString& value) const;
};

int MediaTagHandler::BaseFontSize(const RefString& value) const { return BaseFontPoints(value.Text(), v.fontSizeN0); }

void MediaTagHandler::Image() {
    RefString src, dynSrc, useMap, alt;
    int loop = 1, isMap = 0, border = -1, align = kAlignTop;
    float width = -1, height = -1;
    int given = 0;
    Attributes([&](const RefString& name, const RefString& value) {
        if (Is(name, "SRC")) {
            src = value;
        } else if (Is(name, "DYNSRC")) {
            dynSrc = value;
        } else if (Is(name, "USEMAP")) {
            useMap = value;
        } else if (Is(name, "ALT")) {
            alt = value;
        } else if (Is(name, "LOOP")) {
            loop = Is(value, "INFINITE") ? -1 : DecimalOf(value);
        } else if (Is(name, "ISMAP")) {
            isMap = 1;
        } else if (Is(name, "BORDER")) {
            border = DecimalOf(value);
        } else if (Is(name, "ALIGN")) {
            if (Is(value, "TOP")) {
                align = kAlignTop;
            } else if (Is(value, "MIDDLE")) {
                align = kAlignMiddle;
            } else if (Is(value, "BOTTOM")) {
                align = kAlignBottom;
            } else if (Is(value, "LEFT")) {
                align = kAlignLeft;
                v.leftFloat = 1;
            } else if (Is(value, "RIGHT")) {
                align = kAlignRight;
                v.rightFloat = 1;
            }
        } else if (Is(name, "WIDTH")) {
            width = (float)DecimalOf(value);
            if (width > 0) ++given;
        } else if (Is(name, "HEIGHT")) {
            height = (float)DecimalOf(value);
            if (height > 0) ++given;
        }
    });
    ProjectLink(src);
    if (alt.IsEmpty()) alt = src;

    if (!v.imagesEnabled) {
        // The ALT text starts the text that follows, cut to the room left.
        char* end = wordBuffer + HtmlParse::kWordSize - 1;
        char* w = *wordPosition;
        if (w < wordBuffer || w > end) return;
        for (const char* a = alt.Text(); *a && w < end; ++a) *w++ = *a;
        *w = 0;
        *wordPosition = w;
        return;
    }

    DrawSurface* own = v.GetDrawSurface();
    bool drawNow = false;
    RefString localFile;
    if (given < 2 && v.OpenURL(src, 1, &localFile, 0, 0, 0) && !localFile.IsEmpty()) {
        v.DrawImageFile(1, own, localFile, v.currentX, v.currentY, &width, &height);
        // Drawn once its place is known, and only on the screen's own surface.
        drawNow = !v.centerBlock && !v.alignCenter && !v.tableDepth && dc == own;
    }

    if (v.leftFloat || v.rightFloat) {
        if (v.currentX + width >= v.rightMargin) v.currentX = v.leftMargin;
    } else if (v.activeParse) {
        // Back at the margin on the same line, it would be drawn after the
        // line's other pictures, past the window's edge, where the page's
        // width does not reach.
        v.activeParse->BreakBeforePicture(width);
    }

    float ex = v.currentX, ey = v.currentY;
    if (v.rightFloat) {
        v.rightMargin -= width;
        v.rightFloatBottom = std::max(v.rightFloatBottom, v.currentY + height);
        ex = v.rightMargin;
    } else if (v.leftFloat) {
        v.leftMargin = v.baseLeftMargin + v.currentX + width;
        v.leftFloatBottom = std::max(v.leftFloatBottom, v.currentY + height);
    } else {
        v.leftFloatBottom = std::max(v.leftFloatBottom, v.currentY + height);
    }
    auto* image = new ImageElement(&v, ex, ey, width, height, alt, src, dynSrc, loop, isMap, useMap, align, border);
    image->atRightMargin = v.rightFloat;
    v.AddElement(image);
    if (!v.rightFloat) v.currentX = v.leftFloat ? v.leftMargin : v.currentX + width;
    if (drawNow) {
        float w = width, h = height;
        v.DrawImageFile(0, own, localFile, ex, ey, &w, &h);
    }

    if (!v.leftFloat && !v.rightFloat) {
        if (align == kAlignBottom)
            v.currentY = v.currentY + height - v.charHeight;
        else if (align == kAlignMiddle)
            v.currentY = v.currentY + 0.5f * height - 0.5f * v.charHeight;
    }
    v.linkHeight = std::max(v.linkHeight, height);
}

void MediaTagHandler::Rule() {
    v.EndLine(dc);
    if (!v.leftFloat && v.leftFloatBottom != 0) {
        v.currentY = std::max(v.currentY, v.leftFloatBottom);
        v.leftFloatBottom = 0;
    } else if (v.leftFloat && v.leftFloatBottom < v.currentY) {
        // the layout has passed the floating image's bottom
        v.leftFloat = 0;
        v.leftFloatBottom = 0;
    }
    if (!v.leftFloat) v.leftMargin = v.baseLeftMargin;
    if (v.currentX != v.leftMargin) {
        v.currentY += v.lineHeight;
        v.lineHeight = 0;
    }
    v.pageWidth = std::max(v.pageWidth, v.currentX);
    v.currentY += v.charHeight;
    v.currentX = v.leftMargin;
    // A rule is at most a few screens wide and high, however big the page's
    // numbers are.
    const int kMaxRule = 100000;
    float span = v.rightMargin - v.leftMargin;
    int width = ClampedInt(span - 2 * v.baseLeftMargin, -kMaxRule, kMaxRule);
    int size = 2;
    Attributes([&](const RefString& name, const RefString& value) {
        if (value.IsEmpty()) return;
        if (Is(name, "SIZE")) {
            size = std::clamp(DecimalOf(value), 0, kMaxRule);
        } else if (Is(name, "WIDTH")) {
            int n = DecimalOf(value);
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
    v.lineHeight = (float)size;
}

void MediaTagHandler::Body() {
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
    ProjectLink(v.backgroundURL);
    if (!v.analysisMode) v.DrawBackground();
}

void MediaTagHandler::Font() {
    RawInAnalysis();
    v.PushStyle();
    Attributes([&](const RefString& name, const RefString& value) {
        if (Is(name, "COLOR")) {
            if (value.Text()[0] == '#') {
                long rgb = v.NearestColour(std::strtol(value.Text() + 1, nullptr, 16));
                v.textColour = SharedColour(((rgb >> 16) & 255) << 16 | ((rgb >> 8) & 255) << 8 | (rgb & 255));
            } else {
                v.textColour = FindHtmlColour(value.Text());
            }
            if (dc) dc->SetTextForeground(ToSurfaceColour(v.textColour));
        } else if (Is(name, "SIZE")) {
            v.fontSize = v.baseFontSize + DecimalOf(value) % 7;
        } else if (Is(name, "FACE")) {
            if (Is(value, "ARIAL"))
                v.fontFamily = kFontDefault;
            else if (Is(value, "LUCIDA SANS"))
                v.fontFamily = kFontSwiss;
            else if (Is(value, "TIMES ROMAN") || Is(value, "ROMAN"))
                v.fontFamily = kFontRoman;
        }
    });
    v.ApplyFont(dc);
}

void MediaTagHandler::Meta() {
    Raw();
    bool refresh = false, pragma = false;
    RefString content;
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
            std::size_t k = key.find_first_not_of(" \t\r\n");
            if (k != std::string::npos && strcasecmp(key.c_str() + k, "url") == 0) v.refreshURL = url.c_str();
        }
    } else if (pragma && Is(content, "no-cache")) {
        v.RemoveFromCache(v.currentURL);
    }
}

void MediaTagHandler::Marquee() {
    v.EndLine(dc);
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
    v.marqueeFontSize = v.fontSize;
    v.marqueeStyleBits = v.styleBits;
    v.lineBreakPending = 1;
    float wX = 0, hX = 0;
    if (dc) dc->GetTextExtent("X", 1, &wX, &hX);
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
    v.currentY = v.marqueeY + v.marqueeHeight + 5;
    // In analysis the words stay in the page, so that regenerating it keeps
    // the marquee whole.
    if (!v.analysisMode) v.skipText = 1;
}

int MediaTagHandler::Run() {
    if (Named("CENTER")) {
        if (!v.tableDepth) v.EndLine(dc);
        Raw();
        if (!v.tableDepth) v.lineBreakPending = 1;
        v.centerBlock = 1;
        return 1;
    }
    if (TagIs(tag, "/CENTER")) {
        if (!v.tableDepth) {
            v.EndLine(dc);
            v.lineBreakPending = 1;
        }
        Raw();
        v.centerBlock = 0;
        return 1;
    }
    if (Named("IMG")) {
        Image();
        return 1;
    }
    if (Named("BGSOUND")) {
        RefString src;
        Attributes([&](const RefString& name, const RefString& value) {
            if (Is(name, "SRC")) {
                src = value;
                v.bgSoundURL = value;
            } else if (Is(name, "LOOP")) {
                v.bgSoundLoop = Is(value, "INFINITE") ? -1 : DecimalOf(value);
            }
        });
        if (!v.layoutDone && !src.IsEmpty() && !v.IsQueuedAt(src, v.currentX, v.currentY)) {
            PendingLoad* load = new PendingLoad;
            load->soundURL = src;
            load->x = v.currentX;
            load->y = v.currentY;
            v.mediaQueue.Append(load);
        }
        return 1;
    }
    if (Named("HR")) {
        Rule();
        return 1;
    }
    if (Named("BASEFONT")) {
        Raw();
        Attributes([&](const RefString& name, const RefString& value) {
            if (!Is(name, "SIZE")) return;
            v.baseFontSize = v.fontSize = BaseFontSize(value);
            v.ApplyFont(dc);
        });
        return 1;
    }
    if (Named("BASE")) {
        Raw();
        Attributes([&](const RefString& name, const RefString& value) {
            if (Is(name, "HREF"))
                v.baseURL = value;
            else if (Is(name, "TARGET"))
                v.defaultTarget = value;
        });
        return 1;
    }
    if (Named("BODY")) {
        Body();
        return 1;
    }
    if (TagIs(tag, "/BODY")) {
        v.EndLine(dc);
        v.lineBreakPending = 1;
        return 1;
    }
    if (Named("FONT")) {
        Font();
        return 1;
    }
    if (TagIs(tag, "/FONT")) {
        v.PopStyle();
        // Text after the end tag is drawn in the restored colour, even when
        // its element shares the colour the surface had before the FONT.
        if (dc) dc->SetTextForeground(ToSurfaceColour(v.textColour));
        RawInAnalysis();
        return 1;
    }
    if (Named("META")) {
        Meta();
        return 1;
    }
    if (Named("MAP")) {
        Raw();
        Attributes([&](const RefString& name, const RefString& value) {
            if (!Is(name, "NAME")) return;
            ImageMap* map = new ImageMap;
            map->name = value;
            v.imageMaps.Append(map);
        });
        v.insideMap = 1;
        return 1;
    }
    if (Named("AREA") && v.insideMap == 1) {
        Raw();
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
    if (TagIs(tag, "/MAP") && v.insideMap == 1) {
        Raw();
        v.EndLineInText(dc);
        v.insideMap = 0;
        return 1;
    }
    if (Named("MARQUEE")) {
        Marquee();
        return 1;
    }
    if (TagIs(tag, "/MARQUEE")) {
        v.EndLine(dc);
        if (v.analysisMode) {
            Raw();
        } else {
            v.marqueeText = wordBuffer;
        }
        v.skipText = 0;
        return 1;
    }
    return 0;
}

}  // namespace

int wxHtml::HandleMediaTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText) {
    return MediaTagHandler(*this, dc, wordPosition, wordBuffer, tagText).Run();
}
