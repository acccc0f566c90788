// Links and name anchors, headings, and the document frame tags HTML, HEAD
// and TITLE.
#include <wx/toplevel.h>

#include <algorithm>
#include <cctype>
#include <strings.h>

#include "engine/draw/SurfaceColours.h"
#include "engine/elements/Elements.h"
#include "engine/tags/TagHandlerBase.h"
#include "engine/tags/TextStyle.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"
#include "platform/wx/Latin1.h"

namespace {

// Turns link, heading, title and frame tags into style changes and page elements. Run hands the
// tag to Dispatch, which looks it up in kTags and calls the member named there. A handler lives
// for one tag, so what must last from a start tag to its end tag is kept in the view v or the word
// buffer. Anchor saves the style that EndAnchor restores, and Title sets the skipText that
// TitleClose clears. Elements take the view's current position, so margins and position must be
// settled before one is made.
class DocumentTagHandler : TagHandlerBase {
public:
    using TagHandlerBase::TagHandlerBase;
    int Run();

private:
    using Row = TagRow<DocumentTagHandler>;
    static const Row kTags[];

    // The style is popped first, because the colour then given to the surface is the restored one.
    // Clearing openAnchorCount keeps the next Anchor from popping again.
    void EndAnchor() {
        v.PopStyle();
        if (dc) dc->SetTextForeground(ToSurfaceColour(v.textColour));
        v.AddElement(new AnchorEndElement(&v, v.currentX, v.currentY));
        v.openAnchorCount = 0;
    }
    void LinkStyle(const RefString& value);
    void HeadingSpace();
    void HeadingFont(int digit);

    // The members the table names: each takes its row's argument and
    // returns 0 when it declines the tag.
    int Anchor(int);
    int AnchorClose(int);
    int Heading(int);
    int Taken(int);
    int Title(int);
    int TitleClose(int);
};

// A link is underlined, in blue, or in maroon once its page is in the cache.
void DocumentTagHandler::LinkStyle(const RefString& value) {
    // A link within the page, such as "#top", is looked up as it stands; other links are resolved
    // first.
    RefString resolved = value.Text()[0] == '#' ? value : v.ResolveURL(value);
    const char* colourName = "BLUE";
    if (!v.analysisMode) {
        // Only the answer of LookupCache matters here; the values it fills in are dropped.
        RefString file, modified, expires, type;
        int error = 0;
        if (v.LookupCache(resolved, &file, &modified, &expires, &error, &type, 0)) colourName = "MAROON";
    }
    v.textColour = FindHtmlColour(colourName);
    if (dc) dc->SetTextForeground(ToSurfaceColour(v.textColour));
    v.styleBits |= kStyleUnderline;
    v.fontSize = v.baseFontSize;
}

int DocumentTagHandler::Anchor(int) {
    // Anchors do not nest: a new A ends the one still open, so its saved style is popped before
    // another is pushed.
    if (v.openAnchorCount) EndAnchor();
    v.linkHeight = 0;
    RefString href, target;
    int isName = 0;
    bool linked = false;
    v.PushStyle();
    char* cursor = attributes;
    RefString name, value;
    // When a tag has both NAME and HREF, the later one decides href and isName, while the style
    // bits of both add up. NAME="a" HREF="b" gives href "b" and isName 0, underlined and also
    // bold.
    while (v.NextAttribute(&cursor, &name, &value)) {
        if (strcasecmp(name.Text(), "NAME") == 0) {
            linked = true;
            href = value;
            isName = 1;
            v.styleBits |= kStyleBold;
            v.fontSize = v.fontSizeH4;
        } else if (strcasecmp(name.Text(), "HREF") == 0) {
            linked = true;
            LinkStyle(value);
            href = value;
            isName = 0;
        } else if (strcasecmp(name.Text(), "TARGET") == 0) {
            target = value;
        }
    }
    // The font is applied once, after the loop, since both NAME and HREF change its size and
    // style.
    v.ApplyFont(dc);
    auto* anchor = new AnchorElement(&v, v.currentX, v.currentY, href, target, isName);
    anchor->bare = linked ? 0 : 1;
    v.AddElement(anchor);
    v.openAnchorCount = 1;
    return 1;
}

int DocumentTagHandler::AnchorClose(int) {
    EndAnchor();
    return 1;
}

// Below a floating picture, and a line below text before the heading.
void DocumentTagHandler::HeadingSpace() {
    // The width reached is noted here, before Heading moves currentX back to the margin.
    if (v.currentX > v.pageWidth) v.pageWidth = v.currentX;
    if (!v.leftFloat && v.leftFloatBottom != 0) {
        v.currentY = std::max(v.currentY, v.leftFloatBottom);
        v.leftFloatBottom = 0;
    }
    if (v.currentX != v.leftMargin) {
        v.currentY += v.lineHeight;
        v.lineHeight = 0;
        v.currentY += v.charHeight;
    }
}

void DocumentTagHandler::HeadingFont(int digit) {
    v.PushStyle();
    const int sizes[7] = {0, v.fontSizeH1, v.fontSizeH2, v.fontSizeH3, v.fontSizeH4, v.fontSizeH5, v.fontSizeH6};
    // Levels 0 and 7 to 9 pass the digit test in Heading but keep the current size; they only turn
    // bold.
    if (digit >= 1 && digit <= 6) v.fontSize = sizes[digit];
    v.styleBits |= kStyleBold;
    v.ApplyFont(dc);
}

// H and any digit: the digit is the level; the attributes follow it.
int DocumentTagHandler::Heading(int) {
    // The "H" row comes before those of HTML and HEAD, so a tag without a digit must be declined
    // here for them to get their turn.
    if (!isdigit((unsigned char)tag[1])) return 0;
    int digit = tag[1] - '0';
    // HeadingFont pushes the style a second time, so a heading leaves two saved styles behind;
    // code that ends it has to count on both.
    v.PushStyle();
    v.EndLine(dc);
    RefString alignText;
    char* cursor = tag + 2;
    RefString name, value;
    while (v.NextAttribute(&cursor, &name, &value)) {
        if (strcasecmp(name.Text(), "ALIGN") == 0) {
            ApplyAlignAttribute(v, value);
            alignText = value;
        }
    }
    HeadingSpace();
    HeadingFont(digit);
    // This must follow HeadingSpace, which compares currentX with the margin still in force to see
    // whether text stands before the heading.
    if (!v.leftFloat) v.leftMargin = v.baseLeftMargin;
    v.currentX = v.leftMargin;
    if (v.analysisMode)
        Raw();
    else
        v.AddElement(new HeadingElement(&v, v.currentX, v.currentY, digit, alignText));
    v.headingLevel = digit;
    return 1;
}

// HTML and HEAD are taken and change nothing.
int DocumentTagHandler::Taken(int) { return 1; }

int DocumentTagHandler::Title(int) {
    v.skipText = 1;
    return 1;
}

int DocumentTagHandler::TitleClose(int) {
    RefString text(wordBuffer);
    wxWindow* parent = v.GetParent();
    wxString label = Latin1ToWx((RefString("TARPA - ") + text).Text());
    // The cast to a top-level window holds only because of this test; another kind of parent gets
    // a label instead.
    if (parent && parent->IsKindOf(wxCLASSINFO(wxTopLevelWindow)))
        static_cast<wxTopLevelWindow*>(parent)->SetTitle(label);
    else if (parent)
        parent->SetLabel(label);
    // The view keeps the bare title, without the prefix shown in the window, and does so even when
    // there is no parent.
    v.title = text;
    v.skipText = 0;
    return 1;
}

// In the order they are tried: a start tag is known by how its text begins,
// an end tag by its whole text.
const DocumentTagHandler::Row DocumentTagHandler::kTags[] = {
    {"A ", TagMatch::Prefix, &DocumentTagHandler::Anchor, 0},
    {"/A", TagMatch::Whole, &DocumentTagHandler::AnchorClose, 0},
    {"H", TagMatch::Prefix, &DocumentTagHandler::Heading, 0},
    {"HTML", TagMatch::Prefix, &DocumentTagHandler::Taken, 0},
    {"/HTML", TagMatch::Whole, &DocumentTagHandler::Taken, 0},
    {"HEAD", TagMatch::Prefix, &DocumentTagHandler::Taken, 0},
    {"/HEAD", TagMatch::Whole, &DocumentTagHandler::Taken, 0},
    {"TITLE", TagMatch::Prefix, &DocumentTagHandler::Title, 0},
    {"/TITLE", TagMatch::Whole, &DocumentTagHandler::TitleClose, 0},
};

int DocumentTagHandler::Run() { return Dispatch(this, kTags); }

}  // namespace

int wxHtml::HandleAnchorTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText) {
    return DocumentTagHandler(*this, dc, wordPosition, wordBuffer, tagText).Run();
}
