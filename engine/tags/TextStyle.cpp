// The style stack and the one rule that turns the current text state into a
// font.
#include "engine/tags/TextStyle.h"

#include <cstring>
#include <strings.h>

#include "engine/elements/PageElement.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

bool TagIs(const char* tagText, const char* name) { return strcasecmp(tagText, name) == 0; }

bool TagStarts(const char* tagText, const char* prefix) { return strncasecmp(tagText, prefix, strlen(prefix)) == 0; }

// Without a blank this points at the terminating zero, which reads as no attributes; otherwise it
// points at the blank itself.
char* TagAttributes(char* tagText) { return tagText + strcspn(tagText, " "); }

void ApplyAlignAttribute(wxHtml& v, const RefString& value) {
    if (strcasecmp(value.Text(), "CENTER") == 0) {
        v.alignCenter = 1;
        v.alignRight = 0;
    } else if (strcasecmp(value.Text(), "LEFT") == 0) {
        v.alignCenter = 0;
        v.alignRight = 0;
    } else if (strcasecmp(value.Text(), "RIGHT") == 0) {
        v.alignRight = 1;
        v.alignCenter = 0;
    }
}

// The style bits override the view's own family, style and weight without changing them, so
// clearing a bit and calling this again brings those back. Colour is not part of the font.
void wxHtml::ApplyFont(DrawSurface* dc) {
    if (!dc) return;
    FontDesc font((int)fontSize, (styleBits & kStyleTeletype) ? kFontModern : fontFamily,
                  (styleBits & kStyleItalic) ? kFontItalic : fontStyle, (styleBits & kStyleBold) ? kFontBold : fontWeight,
                  (styleBits & kStyleUnderline) != 0);
    dc->SetFont(font);
}

void wxHtml::PushStyle() {
    TextStyle* s = new TextStyle;
    s->colour = textColour;
    s->fontSize = fontSize;
    s->family = fontFamily;
    s->styleBits = styleBits;
    s->centerBlock = centerBlock;
    s->alignCenter = alignCenter;
    s->alignRight = alignRight;
    s->next = styleStack;
    styleStack = s;
}

void wxHtml::PopStyle() {
    // An end tag with an empty stack changes nothing.
    TextStyle* s = styleStack;
    if (!s) return;
    // Compared before the fields are overwritten, so the font is set again only when size, family
    // or bits differ. The surface's text colour is left to the caller.
    bool fontChanged = s->styleBits != styleBits || s->fontSize != fontSize || s->family != fontFamily;
    textColour = s->colour;
    fontSize = s->fontSize;
    fontFamily = s->family;
    styleBits = s->styleBits;
    centerBlock = s->centerBlock;
    alignCenter = s->alignCenter;
    alignRight = s->alignRight;
    // The restored font goes to the surface the running parse measures on
    // (a printer while printing), not always to the view's own.
    if (fontChanged) ApplyFont(ParseSurface());
    styleStack = s->next;
    delete s;
}

// Frees the records without restoring any of them; the current text state stays as it is.
void wxHtml::ClearStyleStack() {
    while (styleStack) {
        TextStyle* s = styleStack;
        styleStack = s->next;
        delete s;
    }
}
