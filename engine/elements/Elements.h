// Every kind of page element. Each kind's constructor runs the base one (which
// takes the view's current style) and then stores its own fields.
//
// Each kind's WriteHtml is defined with the HTML writer (engine/writer); a
// kind without one writes nothing and only passes its style on.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/elements/PageElement.h"

class LinkArea;
class HtmlTable;
class HtmlTableRow;
class HtmlTableCell;
class wxWindow;

// Frees a table with everything it holds (the table code defines it).
void FreeTable(HtmlTable* table);

class TextElement : public PageElement {
public:
    TextElement(wxHtml* view, float x, float y, float width, float height, const RefString& text);
    void Draw(DrawSurface* dc) override;
    void WriteHtml(HtmlWriter& writer) override;
    PageElement* Clone() const override { return new TextElement(*this); }
    int IsText() const override { return 1; }
    // A page holds one per run of text: they come from slabs.
    static void* operator new(std::size_t size);
    static void operator delete(void* element, std::size_t size);
    // What the line layout dropped where it wrapped the text (the blank, '-'
    // or '/' it broke at, a preformatted line end), so that the writer puts
    // it back. breakBefore: a break that found no text before it on its
    // line and travels with the next text instead. (It comes first so that
    // it takes a byte left over after the element's common fields.)
    char breakBefore = 0;
    RefString text;
    RefString breakAfter;
};

// A tag that no handler took; only the writer uses it.
class RawTagElement : public PageElement {
public:
    RawTagElement(wxHtml* view, float x, float y, const RefString& tagText);
    void WriteHtml(HtmlWriter& writer) override;
    PageElement* Clone() const override { return new RawTagElement(*this); }
    int IsRawTag() const override { return 1; }
    RefString tagText;
};

// A DT or DD: kept as its tag for the writer, and a block start at the pen's
// indent, so that the line it begins is drawn indented.
class DefinitionTagElement : public RawTagElement {
public:
    using RawTagElement::RawTagElement;
    PageElement* Clone() const override { return new DefinitionTagElement(*this); }
    int IsBlockStart() const override { return 1; }
};

// The tag text as a RawTagElement at the view's pen.
void AddRawTag(wxHtml& view, const char* tagText);

// A link start or a NAME anchor. Alive anchors are counted in the view's
// openAnchorCount.
class AnchorElement : public PageElement {
public:
    AnchorElement(wxHtml* view, float x, float y, const RefString& href, const RefString& target, int isName);
    AnchorElement(const AnchorElement& other);
    ~AnchorElement() override;
    void Draw(DrawSurface* dc) override;
    PageElement* Clone() const override;
    void WriteHtml(HtmlWriter& writer) override;
    int IsAnchor() const override { return 1; }
    virtual int IsPageLink() const { return 0; }
    LinkArea* linkArea = nullptr;  // registered in the first layout, not owned
    RefString href;                // HREF, or NAME of a name anchor
    RefString target;
    int isName;
    // The tag gave neither HREF nor NAME: it set no link style.
    int bare = 0;
};

// A link to a page of a WSML project; its copy is a plain AnchorElement.
class PageLinkElement : public AnchorElement {
public:
    PageLinkElement(wxHtml* view, float x, float y, const RefString& href, const RefString& target, int isName)
        : AnchorElement(view, x, y, href, target, isName) {}
    int IsPageLink() const override { return 1; }
    // ---- WSML page-link data
    std::vector<RefString> paramNames, paramValues;
    RefString title, bgColor, text, background, outputPath, link, vlink, alink;
    int isObject = 0;
    // The output directory of the WSML block the page link came from: its
    // output path must stay inside it.
    RefString targetRoot;
};

class AnchorEndElement : public PageElement {
public:
    // linkHeight is taken from the view.
    AnchorEndElement(wxHtml* view, float x, float y);
    void Draw(DrawSurface* dc) override;
    void WriteHtml(HtmlWriter& writer) override;
    PageElement* Clone() const override { return new AnchorEndElement(*this); }
    float linkHeight;
};

enum ImageAlign { kAlignNone = 0, kAlignTop = 1, kAlignMiddle = 2, kAlignBottom = 3, kAlignLeft = 4, kAlignRight = 5 };

class ImageElement : public PageElement {
public:
    ImageElement(wxHtml* view, float x, float y, float width, float height, const RefString& altText,
                 const RefString& src, const RefString& dynSrc, int loop, int isMap, const RefString& useMap,
                 int align, int border);
    void Draw(DrawSurface* dc) override;
    void WriteHtml(HtmlWriter& writer) override;
    PageElement* Clone() const override { return new ImageElement(*this); }
    int IsImage() const override { return 1; }
    int IsFloating() const override { return align >= kAlignLeft; }
    RefString altText;
    RefString src;
    RefString dynSrc;
    int loop;
    int isMap;
    RefString useMap;
    int align;   // ImageAlign; other values mean none
    int border;  // negative when not given
    // Placed at the right margin by a right float (its own ALIGN=RIGHT or an
    // earlier one the layout has not passed): the line does not move it.
    int atRightMargin = 0;
};

// The page timer draws the marquee; the element only keeps its place.
class MarqueeElement : public PageElement {
public:
    MarqueeElement(wxHtml* view, float x, float y, float width, float height)
        : PageElement(view, x, y, width, height) {}
    void Draw(DrawSurface*) override {}
    void WriteHtml(HtmlWriter& writer) override;
    PageElement* Clone() const override { return new MarqueeElement(*this); }
};

// Height is the rule's SIZE.
class RuleElement : public PageElement {
public:
    RuleElement(wxHtml* view, float x, float y, float width, float height) : PageElement(view, x, y, width, height) {}
    // The rule handler centres the rule itself; starting its line at the
    // element's own x keeps that centring instead of pulling it to the margin.
    int IsBlockStart() const override { return 1; }
    void Draw(DrawSurface* dc) override;
    void WriteHtml(HtmlWriter& writer) override;
    PageElement* Clone() const override { return new RuleElement(*this); }
};

enum ListKind { kListOL = 1, kListUL = 2, kListMenu = 3, kListDir = 4, kListDL = 5 };

class ListStartElement : public PageElement {
public:
    ListStartElement(wxHtml* view, float x, float y, int kind) : PageElement(view, x, y, 0, 0), kind(kind) {}
    void WriteHtml(HtmlWriter& writer) override;
    PageElement* Clone() const override { return new ListStartElement(*this); }
    int IsBlockStart() const override { return 1; }
    int kind;  // ListKind
};

class ListEndElement : public PageElement {
public:
    ListEndElement(wxHtml* view, float x, float y, int kind) : PageElement(view, x, y, 0, 0), kind(kind) {}
    void WriteHtml(HtmlWriter& writer) override;
    PageElement* Clone() const override { return new ListEndElement(*this); }
    int IsBlockEnd() const override { return 1; }
    int kind;  // ListKind
};

class ListItemElement : public PageElement {
public:
    ListItemElement(wxHtml* view, float x, float y, float width, float height)
        : PageElement(view, x, y, width, height) {}
    void WriteHtml(HtmlWriter& writer) override;
    PageElement* Clone() const override { return new ListItemElement(*this); }
    int IsListItem() const override { return 1; }
    int IsBlockStart() const override { return 1; }
};

class NumberedItemElement : public ListItemElement {
public:
    NumberedItemElement(wxHtml* view, float x, float y, float width, float height, const RefString& label)
        : ListItemElement(view, x, y, width, height), label(label) {}
    void Draw(DrawSurface* dc) override;
    PageElement* Clone() const override { return new NumberedItemElement(*this); }
    RefString label;  // the number or letter as drawn
};

class BulletItemElement : public PageElement {
public:
    BulletItemElement(wxHtml* view, float x, float y, float width, float height)
        : PageElement(view, x, y, width, height) {}
    void Draw(DrawSurface* dc) override;
    void WriteHtml(HtmlWriter& writer) override;
    PageElement* Clone() const override { return new BulletItemElement(*this); }
    int IsListItem() const override { return 1; }
    int IsBlockStart() const override { return 1; }
};

class LineBreakElement : public PageElement {
public:
    LineBreakElement(wxHtml* view, float x, float y, float width = 0, float height = 0)
        : PageElement(view, x, y, width, height) {}
    void Draw(DrawSurface* dc) override;
    void WriteHtml(HtmlWriter& writer) override;
    PageElement* Clone() const override { return new LineBreakElement(*this); }
    int IsLineBreak() const override { return 1; }
    int IsBlockEnd() const override { return 1; }
};

class ParagraphElement : public PageElement {
public:
    ParagraphElement(wxHtml* view, float x, float y, int center, int right, float width = 0, float height = 0)
        : PageElement(view, x, y, width, height), center(center), right(right) {}
    void Draw(DrawSurface* dc) override;
    void WriteHtml(HtmlWriter& writer) override;
    PageElement* Clone() const override { return new ParagraphElement(*this); }
    int IsParagraphStart() const override { return 1; }
    int IsBlockStart() const override { return 1; }
    int center;
    int right;
};

class ParagraphEndElement : public PageElement {
public:
    ParagraphEndElement(wxHtml* view, float x, float y, float width = 0, float height = 0)
        : PageElement(view, x, y, width, height) {}
    void Draw(DrawSurface* dc) override;
    void WriteHtml(HtmlWriter& writer) override;
    PageElement* Clone() const override { return new ParagraphEndElement(*this); }
    int IsBlockStart() const override { return 1; }
};

class HeadingElement : public PageElement {
public:
    HeadingElement(wxHtml* view, float x, float y, int level, const RefString& align)
        : PageElement(view, x, y, 0, 0), level(level), align(align) {}
    void WriteHtml(HtmlWriter& writer) override;
    PageElement* Clone() const override { return new HeadingElement(*this); }
    int IsBlockStart() const override { return 1; }
    int level;        // the digit of the heading tag
    RefString align;  // ALIGN text as written
};

class HeadingEndElement : public PageElement {
public:
    HeadingEndElement(wxHtml* view, float x, float y, int level) : PageElement(view, x, y, 0, 0), level(level) {}
    void WriteHtml(HtmlWriter& writer) override;
    PageElement* Clone() const override { return new HeadingEndElement(*this); }
    int IsBlockEnd() const override { return 1; }
    int level;
};

// The control belongs to the view's page, never to the element; its window
// is made when the element is first drawn in sight.
class FormControlElement : public PageElement {
public:
    FormControlElement(wxHtml* view, float x, float y, float width, float height, struct FormControl* control)
        : PageElement(view, x, y, width, height), control(control) {}
    void Draw(DrawSurface* dc) override;
    PageElement* Clone() const override { return new FormControlElement(*this); }
    int IsFormControl() const override { return 1; }
    struct FormControl* control;
};

// A hidden control is never moved or shown.
class HiddenControlElement : public PageElement {
public:
    HiddenControlElement(wxHtml* view, float x, float y, wxWindow* control)
        : PageElement(view, x, y, 0, 0), control(control) {}
    void Draw(DrawSurface* dc) override;
    PageElement* Clone() const override { return new HiddenControlElement(*this); }
    int IsHiddenControl() const override { return 1; }
    wxWindow* control;
};

// Owns its table; a copy shares the table but does not own it, so the table
// is freed exactly once.
class TableElement : public PageElement {
public:
    TableElement(wxHtml* view, float x, float y, HtmlTable* table) : PageElement(view, x, y, 0, 0), table(table) {}
    TableElement(const TableElement& other) : PageElement(other), table(other.table), ownsTable(false) {}
    ~TableElement() override;
    void Draw(DrawSurface* dc) override;
    void WriteHtml(HtmlWriter& writer) override;
    PageElement* Clone() const override { return new TableElement(*this); }
    int IsTable() const override { return 1; }
    HtmlTable* table;
    bool ownsTable = true;
};

// Row and cell boundaries; the row and cell records belong to the table.
class TableRowElement : public PageElement {
public:
    TableRowElement(wxHtml* view, float x, float y, HtmlTableRow* row) : PageElement(view, x, y, 0, 0), row(row) {}
    PageElement* Clone() const override { return new TableRowElement(*this); }
    int IsTableMark() const override { return 1; }
    int IsBlockStart() const override { return 1; }
    HtmlTableRow* row;  // not owned
};

class TableRowEndElement : public PageElement {
public:
    TableRowEndElement(wxHtml* view, float x, float y) : PageElement(view, x, y, 0, 0) {}
    PageElement* Clone() const override { return new TableRowEndElement(*this); }
    int IsTableMark() const override { return 1; }
    int IsBlockEnd() const override { return 1; }
};

class TableCellElement : public PageElement {
public:
    TableCellElement(wxHtml* view, float x, float y, HtmlTableCell* cell)
        : PageElement(view, x, y, 0, 0), cell(cell) {}
    PageElement* Clone() const override { return new TableCellElement(*this); }
    int IsTableMark() const override { return 1; }
    HtmlTableCell* cell;  // not owned
};

class TableCellEndElement : public PageElement {
public:
    TableCellEndElement(wxHtml* view, float x, float y) : PageElement(view, x, y, 0, 0) {}
    PageElement* Clone() const override { return new TableCellEndElement(*this); }
    int IsTableMark() const override { return 1; }
};

class TableEndElement : public PageElement {
public:
    TableEndElement(wxHtml* view, float x, float y) : PageElement(view, x, y, 0, 0) {}
    PageElement* Clone() const override { return new TableEndElement(*this); }
    int IsTableMark() const override { return 1; }
};
