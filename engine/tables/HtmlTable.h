// The records of a table as the parse builds it: the table, its rows and
// their cells. A cell's content is laid out by the ordinary parser into lines
// of the cell's own, in cell coordinates from (0, 0) and without wrapping;
// the table's layout wraps and places it once the outermost table has ended.
#pragma once

#include <vector>

#include "base/PointerList.h"
#include "base/RefString.h"

class wxColour;
class wxHtml;
class DrawSurface;
class PageLine;
class TableElement;
class TableCellElement;
class TableCellEndElement;
class HtmlWriter;

// The per-column arrays hold this many columns, numbered 0 to 255.
constexpr int kTableColumns = 256;
// Tables nested deeper than this are not opened: their tags stay raw tags
// and their content flows as text of the enclosing cell.
constexpr int kMaxTableNesting = 32;

// Lengths a table produces are kept within this many pixels either way, so
// that even 32 nested tables added up stay well inside int when drawn.
float ClampTableLength(float length);

// The ALIGN and VALIGN of a row, which its cells start with, or of a cell;
// at most one flag of each three is set.
struct TableAlignment {
    int alignLeft = 0, alignCenter = 0, alignRight = 0;
    int valignTop = 0, valignMiddle = 0, valignBottom = 0;
};

class HtmlTableCell : public TableAlignment {
public:
    HtmlTableCell() = default;
    HtmlTableCell(const HtmlTableCell&) = delete;
    HtmlTableCell& operator=(const HtmlTableCell&) = delete;
    ~HtmlTableCell();  // deletes its lines with their elements

    TableCellElement* startElement = nullptr;  // in the enclosing line list
    TableCellEndElement* endElement = nullptr;
    // Its own BGCOLOR, or the view's background colour when it has none;
    // bgColorText tells which (the colour objects are shared).
    wxColour* colour = nullptr;
    PointerList* savedLines = nullptr;  // the view's lines when the cell began
    RefString bgColorText;
    PointerList lines;  // PageLine*, owned, cell coordinates
    float width = 0, height = 0;
    int colSpan = 1, rowSpan = 1;
    int column = 0;
    int isHeader = 0;
    int noWrap = 0;
};

class HtmlTableRow : public TableAlignment {
public:
    HtmlTableRow() = default;
    HtmlTableRow(const HtmlTableRow&) = delete;
    HtmlTableRow& operator=(const HtmlTableRow&) = delete;
    ~HtmlTableRow();  // deletes its cells

    PointerList cells;  // HtmlTableCell*, owned, document order
    float height = 0;
};

class HtmlTable {
public:
    HtmlTable() = default;
    HtmlTable(const HtmlTable&) = delete;
    HtmlTable& operator=(const HtmlTable&) = delete;
    // Deletes the rows, the cells with their lines and elements (nested
    // tables go with their elements) and the caption's lines.
    ~HtmlTable();

    // ---- layout
    // A cell has ended: its natural size and its claims on its columns and
    // the current row.
    void MeasureCell(HtmlTableCell* cell);
    // A nested table has ended: its provisional size.
    void ComputeSize();
    // Final column widths, re-wrapping of the cells' lines, row heights;
    // nested tables are laid out from here.
    void Layout(wxHtml* view, float availableWidth);
    // The cells' positions relative to the table, and the table's size.
    void PlaceCells();

    // ---- drawing
    void DrawCells(DrawSurface* dc);
    // Every element of the lines, moved by the table element's position for
    // the time of its Draw.
    void DrawCell(DrawSurface* dc, PointerList& lines);

    // ---- regenerated HTML
    // (engine/writer/TableHtml.cpp)
    void WriteHtml(HtmlWriter& writer);
    void WriteCellHtml(PointerList& lines, HtmlWriter& writer);

    // The sum of the column widths of columns [first, first + count).
    float ColumnSum(int first, int count) const;
    // The horizontal room that PlaceCells gives columns [first, end): each
    // column's width with its spacing and padding.
    float ColumnAdvance(int first, int end) const;
    // The narrowest the table can be laid out: each column's minimum with
    // its spacing and padding, and the border.
    float MinimumWidth() const;
    // The height that a cell spanning rowSpan rows from row gets, with the
    // padding and spacing of each row; rows past the last count nothing.
    float RowSpanHeight(PointerListNode* row, int rowSpan) const;

    PageLine* line = nullptr;            // holds element; null in a later pass
    TableElement* element = nullptr;
    HtmlTableCell* currentCell = nullptr;
    class HtmlTableRow* currentRow = nullptr;
    PointerList rows;                    // HtmlTableRow*, owned
    PointerList captionLines;            // PageLine*, owned
    // Where each CAPTION's lines begin in captionLines, in their order.
    std::vector<int> captionStarts;
    PointerList* savedLines = nullptr;   // the view's lines when the CAPTION began
    DrawSurface* measureDC = nullptr;    // the parse's surface; its font is put back after measuring
    float x = 0, y = 0;
    float width = 0, height = 0;
    float widthAttr = 0;
    float savedLeftMargin = 0, savedBaseLeftMargin = 0;
    float border = 0;
    float cellSpacing = 2;
    float cellPadding = 1;
    float minWidths[kTableColumns] = {};
    float maxWidths[kTableColumns] = {};
    float widthAttrs[kTableColumns] = {};
    int widthIsPercent[kTableColumns] = {};
    int tableWidthIsPercent = 0;
    int rowOpen = 0, cellOpen = 0;
    int captionTop = 0, captionBottom = 0;
    int borderGiven = 0, paddingGiven = 0, spacingGiven = 0;
    int rowsCovered[kTableColumns] = {};
    int columnIndex = -1;
    int columnCount = 0;
    int savedInTable = 0;

    // ---- beyond the fields the tag handler and layout name
    int captionOpen = 0;    // a CAPTION whose /CAPTION has not come
    int laidOut = 0;        // Layout and PlaceCells ran: a nested table is placed once
    int cellDropped = 0;    // the open cell lies past the last column and is thrown away
    // Begun inside another table but in none of its cells: it widens no
    // column of that table and goes before it with the rest of what stood
    // between that table's tags.
    int betweenCells = 0;
    wxHtml* view = nullptr;

private:
    void WrapCell(wxHtml* view, HtmlTableCell* cell, HtmlTableRow* row);
    // Measures text in font of the element on the measuring surface.
    float MeasureText(class PageElement* e, const char* text, int length, float* height = nullptr);
};

// Moves every element of every line of the cell by (dx, dy); the lines' own
// y stay.
void ShiftCell(HtmlTableCell* cell, float dx, float dy);
