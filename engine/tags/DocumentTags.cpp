// Links and name anchors, headings, and the document frame tags HTML, HEAD
// and TITLE.
#include <wx/toplevel.h>

#include <algorithm>
#include <cctype>
#include <strings.h>

#include "engine/draw/SurfaceColours.h"
#include "engine/elements/Elements.h"
#include "engine/tags/TextStyle.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"
#include "platform/wx/Latin1.h"

namespace {

void EndAnchor(wxHtml& v, DrawSurface* dc) {
    v.PopStyle();
    if (dc) dc->SetTextForeground(ToSurfaceColour(v.textColour));
    v.AddElement(new AnchorEndElement(&v, v.currentX, v.currentY));
    v.openAnchorCount = 0;
}

}  // namespace

int wxHtml::HandleAnchorTag(DrawSurface* dc, char**, char* wordBuffer, char* tagText) {
    if (TagStarts(tagText, "A ")) {
        if (openAnchorCount) EndAnchor(*this, dc);
        linkHeight = 0;
        RefString href, target;
        int isName = 0;
        bool linked = false;
        PushStyle();
        char* cursor = tagText + 2;
        RefString name, value;
        while (NextAttribute(&cursor, &name, &value)) {
            if (strcasecmp(name.Text(), "NAME") == 0) {
                linked = true;
                href = value;
                isName = 1;
                styleBits |= kStyleBold;
                fontSize = fontSizeH4;
            } else if (strcasecmp(name.Text(), "HREF") == 0) {
                linked = true;
                RefString resolved = value.Text()[0] == '#' ? value : ResolveURL(value);
                const char* colourName = "BLUE";
                if (!analysisMode) {
                    RefString file, modified, expires, type;
                    int error = 0;
                    if (LookupCache(resolved, &file, &modified, &expires, &error, &type, 0)) colourName = "MAROON";
                }
                textColour = FindHtmlColour(colourName);
                if (dc) dc->SetTextForeground(ToSurfaceColour(textColour));
                href = value;
                isName = 0;
                styleBits |= kStyleUnderline;
                fontSize = baseFontSize;
            } else if (strcasecmp(name.Text(), "TARGET") == 0) {
                target = value;
            }
        }
        ApplyFont(dc);
        auto* anchor = new AnchorElement(this, currentX, currentY, href, target, isName);
        anchor->bare = linked ? 0 : 1;
        AddElement(anchor);
        openAnchorCount = 1;
        return 1;
    }
    if (TagIs(tagText, "/A")) {
        EndAnchor(*this, dc);
        return 1;
    }
    if ((tagText[0] == 'H' || tagText[0] == 'h') && isdigit((unsigned char)tagText[1])) {
        int digit = tagText[1] - '0';
        PushStyle();
        EndLine(dc);
        RefString alignText;
        char* cursor = tagText + 2;
        RefString name, value;
        while (NextAttribute(&cursor, &name, &value)) {
            if (strcasecmp(name.Text(), "ALIGN") == 0) {
                ApplyAlignAttribute(*this, value);
                alignText = value;
            }
        }
        if (currentX > pageWidth) pageWidth = currentX;
        if (!leftFloat && leftFloatBottom != 0) {
            currentY = std::max(currentY, leftFloatBottom);
            leftFloatBottom = 0;
        }
        if (currentX != leftMargin) {
            currentY += lineHeight;
            lineHeight = 0;
            currentY += charHeight;
        }
        PushStyle();
        const int sizes[7] = {0, fontSizeH1, fontSizeH2, fontSizeH3, fontSizeH4, fontSizeH5, fontSizeH6};
        if (digit >= 1 && digit <= 6) fontSize = sizes[digit];
        styleBits |= kStyleBold;
        ApplyFont(dc);
        if (!leftFloat) leftMargin = baseLeftMargin;
        currentX = leftMargin;
        if (analysisMode)
            AddRawTag(*this, tagText);
        else
            AddElement(new HeadingElement(this, currentX, currentY, digit, alignText));
        headingLevel = digit;
        return 1;
    }
    if (TagStarts(tagText, "HTML") || TagIs(tagText, "/HTML") || TagStarts(tagText, "HEAD") ||
        TagIs(tagText, "/HEAD"))
        return 1;
    if (TagStarts(tagText, "TITLE")) {
        skipText = 1;
        return 1;
    }
    if (TagIs(tagText, "/TITLE")) {
        RefString text(wordBuffer);
        wxWindow* parent = GetParent();
        wxString label = Latin1ToWx((RefString("TARPA - ") + text).Text());
        if (parent && parent->IsKindOf(wxCLASSINFO(wxTopLevelWindow)))
            static_cast<wxTopLevelWindow*>(parent)->SetTitle(label);
        else if (parent)
            parent->SetLabel(label);
        title = text;
        skipText = 0;
        return 1;
    }
    return 0;
}
