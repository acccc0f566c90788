// One laid-out item of a page: its box in page pixels and the text style that
// was current in the view when it was made. Kinds are told apart by the
// yes-or-no tests below, never by run-time type information.
#pragma once

#include "base/RefString.h"

class wxHtml;
class wxColour;
class DrawSurface;
class HtmlWriter;

// Style bits of the text style stack.
enum StyleBit { kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4, kStyleTeletype = 8, kStyleStrike = 16 };

class PageElement {
public:
    // Copies the view's fontSize, rawText, preformatted, fontFamily,
    // styleBits and textColour.
    PageElement(wxHtml* view, float x, float y, float width, float height);
    PageElement(const PageElement&) = default;
    PageElement& operator=(const PageElement&) = delete;

    virtual ~PageElement();
    // Brings the surface and the view's current style to this element's
    // style (painting the page background first when this paint has none yet).
    virtual void Draw(DrawSurface* dc);
    // Records the element's style as the writer's current style; kinds
    // append their own HTML (engine/writer).
    virtual void WriteHtml(HtmlWriter& writer);
    virtual PageElement* Clone() const = 0;
    virtual int IsRawTag() const { return 0; }
    virtual int IsFloating() const { return 0; }
    virtual int IsLineBreak() const { return 0; }
    virtual int IsParagraphStart() const { return 0; }
    virtual int IsText() const { return 0; }
    virtual int IsListItem() const { return 0; }
    virtual int IsTable() const { return 0; }
    virtual int IsImage() const { return 0; }
    virtual int IsAnchor() const { return 0; }
    virtual int IsHiddenControl() const { return 0; }
    // A form control, or room between the parts of one.
    virtual int IsFormControl() const { return 0; }
    virtual int IsBlockStart() const { return 0; }
    virtual int IsBlockEnd() const { return 0; }
    // The zero-size marks of a table's rows, cells and end in the list that
    // holds the table.
    virtual int IsTableMark() const { return 0; }

    // The element's font on the surface: teletype selects the fixed family,
    // bold and italic override the view's profile weight and style.
    void SelectFont(DrawSurface* dc) const;
    // Bounds inclusive; x's right bound is x + width - 1, height is the line's.
    int HitTest(float px, float py, float lineHeight) const;

    float x, y, width, height;
    wxHtml* view;          // not owned
    wxColour* colour;      // shared, not owned; compared by identity
    int fontSize;
    int family;            // font family code
    int styleBits;
    // A byte each, last: a page holds an element per run of text, and a
    // kind's own small fields fit in what is left of the last word.
    unsigned char rawText;       // 0 or 1
    unsigned char preformatted;  // 0 or 1
};

// One queued background load (image, DYNSRC video or background sound); the
// URLs an entry does not use are empty.
class PendingLoad {
public:
    RefString imageURL;
    RefString videoURL;
    RefString soundURL;
    float x = 0, y = 0;
    float width = 0, height = 0;
};
