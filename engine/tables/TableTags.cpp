// The table tags: TABLE, CAPTION, TR, TD and TH with their end tags. While a
// table is open the view's lines designate, in turn, a cell's own lines, the
// caption's lines or the list that holds the table; the parser lays cell
// content out there as ordinary text without line breaking.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <strings.h>
#include <vector>

#include "engine/draw/SurfaceColours.h"
#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "engine/tables/HtmlTable.h"
#include "engine/tags/TagHandlerBase.h"
#include "engine/tags/TextStyle.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

namespace {

bool Is(const RefString& s, const char* text) { return strcasecmp(s.Text(), text) == 0; }

// A decimal number read as atoi reads it, kept inside int.
int Number(const RefString& s) {
    long long n = std::strtoll(s.Text(), nullptr, 10);
    return (int)std::clamp<long long>(n, INT_MIN, INT_MAX);
}

bool EndsWithPercent(const RefString& s) { return s.Length() > 0 && s.Text()[s.Length() - 1] == '%'; }

// ALIGN (or HALIGN) LEFT, CENTER or RIGHT, and VALIGN TOP, MIDDLE or BOTTOM,
// set their flag and clear the other two; other values change nothing.
// False when the attribute is none of the three.
bool ReadAlignment(const RefString& name, const RefString& value, TableAlignment& a) {
    if (Is(name, "ALIGN") || Is(name, "HALIGN")) {
        if (Is(value, "LEFT")) a.alignLeft = 1, a.alignCenter = 0, a.alignRight = 0;
        else if (Is(value, "CENTER")) a.alignLeft = 0, a.alignCenter = 1, a.alignRight = 0;
        else if (Is(value, "RIGHT")) a.alignLeft = 0, a.alignCenter = 0, a.alignRight = 1;
    } else if (Is(name, "VALIGN")) {
        if (Is(value, "TOP")) a.valignTop = 1, a.valignMiddle = 0, a.valignBottom = 0;
        else if (Is(value, "MIDDLE")) a.valignTop = 0, a.valignMiddle = 1, a.valignBottom = 0;
        else if (Is(value, "BOTTOM")) a.valignTop = 0, a.valignMiddle = 0, a.valignBottom = 1;
    } else {
        return false;
    }
    return true;
}

class TableTagHandler : TagHandlerBase {
public:
    using TagHandlerBase::TagHandlerBase;
    // Every branch whose condition holds, in order; 1 when any ran.
    int Run();
    void EndTable();

private:
    template <class F>
    void Attributes(int nameLength, F each) {
        char* cursor = tag + nameLength;
        RefString name, value;
        while (v.NextAttribute(&cursor, &name, &value)) each(name, value);
    }
    HtmlTable* Table() const { return v.CurrentTable; }
    void StartTable();
    void StartCaption();
    void EndCaption();
    void EndCell();
    void EndRow();
    void StartRow();
    void StartCell(bool header);
    // Elements that no cell took (text between cells).
    void DropLineElements();
    // Ends the line being built and returns the stored line that holds
    // element, null when this pass stores no lines there.
    PageLine* EndLineHolding(PageElement* element);
    // Moves what was laid out between the table's tags, outside its cells,
    // to the lines before the table; true when there was any.
    bool PlaceLinesBetweenCells(HtmlTable* t, bool outermost, float availableWidth,
                                std::vector<PageLine*>* moved);
};

int TableTagHandler::Run() {
    // Tables nested past the limit keep their tags as raw tags, so their
    // rows and cells do not end the cells of the deepest open table.
    if (v.tableOverflowDepth > 0) {
        if (TagStarts(tag, "TABLE")) v.tableOverflowDepth += 1;
        else if (TagIs(tag, "/TABLE")) v.tableOverflowDepth -= 1;
        return 0;
    }
    if (!v.analysisMode && TagStarts(tag, "TABLE")) {
        if (v.tableDepth >= kMaxTableNesting) {
            v.tableOverflowDepth = 1;
            return 0;
        }
        StartTable();
        return 1;
    }
    HtmlTable* t = Table();
    if (v.tableDepth <= 0 || !t) return 0;

    bool endTable = TagIs(tag, "/TABLE");
    bool tr = TagStarts(tag, "TR"), td = TagStarts(tag, "TD"), th = TagStarts(tag, "TH");
    bool endCell = TagIs(tag, "/TH") || TagIs(tag, "/TD") || TagIs(tag, "/TR");
    int taken = 0;
    // A caption left open ends where the rows go on, and before a cell it
    // was opened in ends (the list it gives back must still be there).
    if (t->captionOpen && (tr || td || th || endTable || (endCell && t->cellOpen))) EndCaption();
    if (TagStarts(tag, "CAPTION")) {
        StartCaption();
        taken = 1;
    }
    if (TagIs(tag, "/CAPTION")) {
        if (t->captionOpen) EndCaption();
        taken = 1;
    }
    if (t->cellOpen && (endCell || endTable || tr || td || th)) {
        EndCell();
        taken = 1;
    }
    if (t->rowOpen && (TagIs(tag, "/TR") || endTable || tr)) {
        EndRow();
        taken = 1;
    }
    if (tr) {
        StartRow();
        taken = 1;
    }
    if (t->currentRow && (th || td)) {
        StartCell(th);
        taken = 1;
    }
    if (endTable) {
        EndTable();
        taken = 1;
    }
    return taken;
}

PageLine* TableTagHandler::EndLineHolding(PageElement* element) {
    v.EndLine(dc);
    void* last = nullptr;
    if (!v.lines || !v.lines->Last(last)) return nullptr;
    PageLine* line = static_cast<PageLine*>(last);
    return line->elements.tail && line->elements.tail->data == element ? line : nullptr;
}

void TableTagHandler::DropLineElements() {
    if (v.lineElements.IsEmpty()) return;
    // Deleting an anchor counts it off openAnchorCount, but the link it
    // belonged to is still as open or closed as it was.
    int anchors = v.openAnchorCount;
    DeleteElements(v.lineElements);
    v.openAnchorCount = anchors;
    v.lastElement = nullptr;
}

void TableTagHandler::StartTable() {
    v.EndLine(dc);
    v.tableDepth += 1;
    if (v.CurrentTable) v.OpenTables.Prepend(v.CurrentTable);
    if (!v.leftFloat && v.leftFloatBottom != 0) {
        v.currentY = v.leftFloatBottom;
        v.leftFloatBottom = 0;
    }
    if (v.leftMargin != v.currentX) v.currentY += v.lineHeight;
    if (!v.leftFloat) v.leftMargin = v.baseLeftMargin;
    v.currentY += v.baseLeftMargin;
    v.currentX = v.leftMargin;
    v.lineHeight = 0;

    HtmlTable* enclosing = v.CurrentTable;
    HtmlTable* t = new HtmlTable;
    t->betweenCells = enclosing && !enclosing->cellOpen && !enclosing->captionOpen;
    t->view = &v;
    t->measureDC = dc;
    t->x = v.currentX;
    t->y = v.currentY;
    t->savedInTable = v.inTable;
    t->savedLeftMargin = v.leftMargin;
    t->savedBaseLeftMargin = v.baseLeftMargin;
    v.CurrentTable = t;
    v.inTable = 1;

    Attributes(5, [&](const RefString& name, const RefString& value) {
        if (Is(name, "BORDER")) {
            t->borderGiven = 1;
            t->border = value.IsEmpty() ? 1 : ClampTableLength((float)Number(value));
        } else if (Is(name, "CELLPADDING")) {
            t->paddingGiven = 1;
            t->cellPadding = value.IsEmpty() ? 1 : ClampTableLength((float)Number(value));
        } else if (Is(name, "CELLSPACING")) {
            t->spacingGiven = 1;
            t->cellSpacing = value.IsEmpty() ? 2 : ClampTableLength((float)Number(value));
        } else if (Is(name, "WIDTH")) {
            t->widthAttr = ClampTableLength((float)Number(value));
            t->tableWidthIsPercent = EndsWithPercent(value) ? 1 : 0;
        }
    });

    t->element = new TableElement(&v, v.currentX, v.currentY, t);
    v.AddElement(t->element);
    t->line = EndLineHolding(t->element);
    v.PushStyle();
    v.alignRight = v.alignCenter = v.centerBlock = 0;
}

void TableTagHandler::StartCaption() {
    HtmlTable* t = Table();
    // A second CAPTION replaces an open one's end, so the list saved at
    // the first is the one given back.
    if (t->captionOpen) EndCaption();
    t->captionTop = t->captionBottom = 0;
    Attributes(7, [&](const RefString& name, const RefString& value) {
        if (!Is(name, "ALIGN")) return;
        if (Is(value, "TOP")) t->captionTop = 1;
        else if (Is(value, "BOTTOM")) t->captionBottom = 1;
    });
    // What was laid out before the caption stays where it was laid out.
    v.EndLine(dc);
    t->savedLines = v.lines;
    v.lines = &t->captionLines;
    t->captionStarts.push_back(t->captionLines.Count());
    v.currentX = v.currentY = 0;
    t->captionOpen = 1;
}

void TableTagHandler::EndCaption() {
    HtmlTable* t = Table();
    v.EndLine(dc);
    v.lines = t->savedLines;
    t->captionOpen = 0;
}

void TableTagHandler::EndCell() {
    HtmlTable* t = Table();
    HtmlTableCell* cell = t->currentCell;
    v.EndLine(dc);
    t->cellOpen = 0;
    v.PopStyle();
    v.lines = cell->savedLines;
    if (t->cellDropped) {
        int anchors = v.openAnchorCount;
        delete cell;
        v.openAnchorCount = anchors;
        v.lastElement = nullptr;
        t->cellDropped = 0;
    } else {
        t->MeasureCell(cell);
        cell->endElement = new TableCellEndElement(&v, v.currentX, v.currentY);
        v.AddElement(cell->endElement);
        v.EndLine(dc);
    }
    t->currentCell = nullptr;
    v.lineHeight = 0;
}

void TableTagHandler::EndRow() {
    HtmlTable* t = Table();
    t->rowOpen = 0;
    t->currentRow = nullptr;
    DropLineElements();
    v.AddElement(new TableRowEndElement(&v, v.currentX, v.currentY));
    v.EndLine(dc);
    v.PopStyle();
}

void TableTagHandler::StartRow() {
    HtmlTable* t = Table();
    DropLineElements();
    t->columnIndex = -1;
    t->rowOpen = 1;
    HtmlTableRow* row = new HtmlTableRow;
    Attributes(2, [&](const RefString& name, const RefString& value) { ReadAlignment(name, value, *row); });
    t->currentRow = row;
    t->rows.Append(row);
    v.AddElement(new TableRowElement(&v, v.currentX, v.currentY, row));
    v.EndLine(dc);
    v.PushStyle();
}

void TableTagHandler::StartCell(bool header) {
    HtmlTable* t = Table();
    HtmlTableRow* row = t->currentRow;
    DropLineElements();
    v.baseLeftMargin = v.leftMargin = 0;
    v.rightFloatBottom = v.leftFloatBottom = 0;
    v.rightFloat = v.leftFloat = 0;
    v.lineHeight = 0;

    // Columns still covered by a ROWSPAN from above are skipped; every cell
    // start counts down each column it passes. Past the last column there
    // is nowhere to put a cell.
    int& c = t->columnIndex;
    c = std::min(c + 1, kTableColumns);
    if (c < kTableColumns) {
        t->rowsCovered[c] -= 1;
        while (c < kTableColumns - 1 && t->rowsCovered[c] > 0) {
            c += 1;
            t->rowsCovered[c] -= 1;
        }
        if (t->rowsCovered[c] > 0) c = kTableColumns;
    }
    bool dropped = c >= kTableColumns;

    HtmlTableCell* cell = new HtmlTableCell;
    static_cast<TableAlignment&>(*cell) = *row;
    t->cellOpen = 1;
    if (header) {
        cell->isHeader = 1;
        cell->alignCenter = 1;
    }
    Attributes(2, [&](const RefString& name, const RefString& value) {
        if (ReadAlignment(name, value, *cell)) return;
        if (Is(name, "COLSPAN")) {
            cell->colSpan = Number(value);
        } else if (Is(name, "ROWSPAN")) {
            cell->rowSpan = Number(value);
        } else if (Is(name, "BGCOLOR")) {
            cell->bgColorText = value;
        } else if (Is(name, "NOWRAP")) {
            cell->noWrap = 1;
        } else if (Is(name, "WIDTH") && !dropped) {
            t->widthAttrs[c] = ClampTableLength((float)Number(value));
            if (EndsWithPercent(value)) t->widthIsPercent[c] = 1;
        }
    });
    // A span covers at least its own column and never runs past the last.
    cell->rowSpan = std::max(cell->rowSpan, 1);
    cell->colSpan = dropped ? 1 : std::clamp(cell->colSpan, 1, kTableColumns - c);

    if (!cell->bgColorText.IsEmpty()) {
        cell->colour = v.ColourFromText(cell->bgColorText);
        if (dc) dc->SetBackground(ToSurfaceColour(cell->colour), kDrawSolid);
    } else {
        cell->colour = v.backgroundColour;
    }
    v.PushStyle();
    if (header) {
        v.styleBits |= kStyleBold;
        v.ApplyFont(dc);
    }

    if (!dropped) {
        row->cells.Append(cell);
        t->rowsCovered[c] = cell->rowSpan;
        cell->startElement = new TableCellElement(&v, v.currentX, v.currentY, cell);
        v.AddElement(cell->startElement);
        v.EndLine(dc);
        cell->column = c;
    }
    cell->savedLines = v.lines;
    v.lines = &cell->lines;
    if (!dropped) {
        c += cell->colSpan - 1;
        t->columnCount = std::max(t->columnCount, c + 1);
    }
    t->currentCell = cell;
    t->cellDropped = dropped ? 1 : 0;
    v.currentX = v.currentY = 0;
}

bool TableTagHandler::PlaceLinesBetweenCells(HtmlTable* t, bool outermost, float availableWidth,
                                             std::vector<PageLine*>* moved) {
    PointerList* list = v.lines;
    if (!t->line || !list) return false;
    // Everything after the table's line came while the table was open: the
    // marks of its rows and cells, and what no cell took.
    auto isMark = [](void* data) {
        for (PointerListNode* n = static_cast<PageLine*>(data)->elements.head; n; n = n->next)
            if (!static_cast<PageElement*>(n->data)->IsTableMark()) return false;
        return true;
    };
    PointerListNode* at = list->tail;
    while (at && at->data != t->line) at = at->previous;
    bool any = false;
    for (PointerListNode* n = at ? at->next : nullptr; n && !any; n = n->next) any = !isMark(n->data);
    if (!any) return false;
    std::vector<PageLine*> after, marks;
    void* data = nullptr;
    while (list->tail != at && list->PopBack(data)) after.push_back(static_cast<PageLine*>(data));
    list->PopBack(data);
    for (auto l = after.rbegin(); l != after.rend(); ++l) (isMark(*l) ? marks : *moved).push_back(*l);
    for (PageLine* line : *moved) list->Append(line);
    list->Append(t->line);
    for (PageLine* line : marks) list->Append(line);

    // One below the other from the table's top, at the margin the table
    // began at; the table goes below them. A table among them that no cell
    // will lay out is laid out here, on the table's own width.
    float top = t->y;
    for (PageLine* line : *moved) {
        for (PointerListNode* n = line->elements.head; n; n = n->next) {
            PageElement* e = static_cast<PageElement*>(n->data);
            if (!outermost || !e->IsTable()) continue;
            HtmlTable* inner = static_cast<TableElement*>(e)->table;
            if (!inner || inner->laidOut) continue;
            inner->Layout(&v, availableWidth);
            inner->PlaceCells();
            e->x = inner->x;
            e->y = inner->y;
            line->height = std::max(line->height, e->height);
        }
        float lineTop = 0, lineBottom = 0;
        bool first = true;
        for (PointerListNode* n = line->elements.head; n; n = n->next) {
            PageElement* e = static_cast<PageElement*>(n->data);
            lineTop = first ? e->y : std::min(lineTop, e->y);
            lineBottom = first ? e->y + e->height : std::max(lineBottom, e->y + e->height);
            first = false;
        }
        float dx = t->savedLeftMargin - line->leftMargin, dy = top - lineTop;
        for (PointerListNode* n = line->elements.head; n; n = n->next) {
            PageElement* e = static_cast<PageElement*>(n->data);
            e->x += dx;
            e->y += dy;
            if (e->IsTable() && static_cast<TableElement*>(e)->table) {
                HtmlTable* inner = static_cast<TableElement*>(e)->table;
                inner->x += dx;
                inner->y += dy;
                v.pageWidth = std::max(v.pageWidth, e->x + e->width);
            }
        }
        line->y += dy;
        line->leftMargin += dx;
        top += lineBottom - lineTop;
    }
    float shift = top - t->y;
    t->y += shift;
    t->element->y += shift;
    t->line->y += shift;
    return true;
}

void TableTagHandler::EndTable() {
    HtmlTable* t = Table();
    // What no cell took and no tag ended yet joins the lines between cells,
    // not the table's end.
    if (!v.lineElements.IsEmpty()) v.EndLine(dc);
    v.PopStyle();
    v.tableDepth -= 1;
    bool outermost = v.tableDepth <= 0;
    if (!outermost) t->ComputeSize();
    float w = t->width;
    float available = (v.rightMargin - v.leftMargin) - 4 * 2;
    std::vector<PageLine*> between;
    PlaceLinesBetweenCells(t, outermost, available, &between);
    if (outermost) {
        t->Layout(&v, available);
        t->PlaceCells();
        t->element->x = t->x;
        t->element->y = t->y;
        // The line was ended when the table began, before it had a height;
        // a repaint finds the table by its line as long as any of it shows.
        if (t->line) t->line->height = std::max(t->line->height, t->element->height);
        v.currentX = t->x + t->width;
        v.currentY = t->y + t->height;
        v.pageWidth = std::max(v.pageWidth, v.currentX);
        v.inTable = t->savedInTable;
        v.leftMargin = t->savedLeftMargin;
        v.baseLeftMargin = t->savedBaseLeftMargin;
    } else {
        // What follows a nested table in its cell starts below it, not over
        // it where its last cell left the pen.
        v.currentX = t->x + t->width;
        v.currentY = t->y + t->height;
    }
    v.AddElement(new TableEndElement(&v, v.currentX, v.currentY));
    v.EndLine(dc);
    if (outermost) {
        // Laid out while the table was open, they were not drawn yet.
        for (PageLine* line : between) v.DrawPlacedLine(dc, line->elements);
        if (t->line) {
            v.DrawLine(dc, t->line->elements);
        } else {
            // A later pass (printing) stores no page lines: the table's
            // element is drawn by itself.
            PointerList only;
            only.Append(t->element);
            v.DrawLine(dc, only);
        }
    }
    void* enclosing = nullptr;
    v.CurrentTable = v.OpenTables.PopFront(enclosing) ? static_cast<HtmlTable*>(enclosing) : nullptr;
    // A table nested before the enclosing table's first cell (or past its
    // last column) widens no column.
    if (HtmlTable* e = v.CurrentTable; e && !t->betweenCells && e->columnIndex >= 0 && e->columnIndex < kTableColumns)
        e->maxWidths[e->columnIndex] = std::max(e->maxWidths[e->columnIndex], w);
    if (dc && v.backgroundColour) {
        SurfaceColour bg = ToSurfaceColour(v.backgroundColour);
        dc->SetBackground(bg, kDrawSolid);
        dc->SetBrush(bg, kDrawTransparent);
    }
    v.lineBreakPending = 1;
}

}  // namespace

int wxHtml::HandleTableTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText) {
    if (!tablesEnabled) return 0;
    return TableTagHandler(*this, dc, wordPosition, wordBuffer, tagText).Run();
}

void wxHtml::StartTables() {
    CurrentTable = nullptr;
    OpenTables.Clear();
    tableOverflowDepth = 0;
    tableDepth = 0;
    inTable = 0;
    pageLines = lines;
}

void wxHtml::CloseOpenTables(DrawSurface* dc) {
    char endTag[] = "/TABLE";
    tableOverflowDepth = 0;
    while (tableDepth > 0 && CurrentTable) {
        TableTagHandler closing(*this, dc, nullptr, nullptr, endTag);
        closing.Run();
    }
    CurrentTable = nullptr;
    OpenTables.Clear();
    tableOverflowDepth = 0;
    tableDepth = 0;
    if (pageLines) lines = pageLines;
    pageLines = nullptr;
}
