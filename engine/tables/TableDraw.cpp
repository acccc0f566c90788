// A laid-out table draws as a whole when its element draws: the raised outer
// frame, each cell's background and sunken frame, then the cells' content and
// the caption, moved by the table's position.
#include <algorithm>

#include "engine/draw/SurfaceColours.h"
#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "engine/tables/HtmlTable.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

namespace {

// Raised: white left and top edges, grey bottom and right; sunken the other
// way round. A negative width draws with a pen of width 0.
void DrawBorder3D(DrawSurface* dc, float x, float y, float width, float height, float penWidth, int raised) {
    int w = penWidth > 0 ? (int)ClampTableLength(penWidth) : 0;
    SurfaceColour white = NamedSurfaceColour("WHITE"), grey = NamedSurfaceColour("GREY");
    dc->SetPen(raised ? white : grey, w, kDrawSolid);
    dc->DrawLine(x, y, x, y + height);
    dc->DrawLine(x, y, x + width, y);
    dc->SetPen(raised ? grey : white, w, kDrawSolid);
    dc->DrawLine(x, y + height, x + width, y + height);
    dc->DrawLine(x + width, y, x + width, y + height);
}

}  // namespace

TableElement::~TableElement() {
    if (ownsTable && table) FreeTable(table);
}

void TableElement::Draw(DrawSurface* dc) {
    if (!view->suppressDrawing) PageElement::Draw(dc);
    // Below the first screen nothing is painted, but the cells are walked
    // all the same so that their links register.
    view->DrawTable(dc, table, x, y);
}

void wxHtml::DrawTable(DrawSurface* dc, HtmlTable* table, float x, float y) {
    if (!dc || !table) return;
    if (table->border != 0 && !suppressDrawing) {
        const float s = table->cellSpacing, p = table->cellPadding;
        SurfaceColour bg = ToSurfaceColour(backgroundColour);
        DrawBorder3D(dc, x, y, table->width, table->height, table->border, 1);
        float rowY = y + s + table->border;
        for (PointerListNode* r = table->rows.head; r; r = r->next) {
            HtmlTableRow* row = static_cast<HtmlTableRow*>(r->data);
            float cellX = x + s + table->border;
            int col = 0;
            for (PointerListNode* n = row->cells.head; n; n = n->next) {
                HtmlTableCell* cell = static_cast<HtmlTableCell*>(n->data);
                if (col < cell->column) {
                    cellX += table->ColumnAdvance(col, cell->column);
                    col = cell->column;
                }
                float cellW = -s + table->ColumnAdvance(cell->column, cell->column + cell->colSpan);
                col += cell->colSpan;
                float cellH = -s + table->RowSpanHeight(r, cell->rowSpan);
                // Whether the cell has a colour of its own is a matter of
                // what it said, not of which shared colour object it holds.
                bool own = !cell->bgColorText.IsEmpty();
                if (own) {
                    dc->SetBrush(ToSurfaceColour(cell->colour), kDrawSolid);
                    dc->SetPen(bg, 1, kDrawTransparent);
                    dc->DrawRectangle(cellX, rowY, cellW, cellH);
                }
                DrawBorder3D(dc, cellX, rowY, cellW, cellH, 1, 0);
                if (own) dc->SetBrush(bg, kDrawTransparent);
                cellX += s + cellW;
            }
            rowY += 2 * p + row->height + s;
        }
    }
    table->DrawCells(dc);
    table->DrawCell(dc, table->captionLines);
}

void HtmlTable::DrawCells(DrawSurface* dc) {
    for (PointerListNode* r = rows.head; r; r = r->next)
        for (PointerListNode* n = static_cast<HtmlTableRow*>(r->data)->cells.head; n; n = n->next)
            DrawCell(dc, static_cast<HtmlTableCell*>(n->data)->lines);
}

void HtmlTable::DrawCell(DrawSurface* dc, PointerList& cellLines) {
    if (!element) return;
    float ox = element->x, oy = element->y;
    wxHtml* v = element->view;
    // A repaint draws only what meets the window, as the page's own lines
    // do; the first layout walks everything (links register there).
    bool cull = v->layoutDone && dc == v->GetDrawSurface() && !dc->IsPrinter();
    float top = (float)(v->scrollY * kScrollUnitPixels) - (float)v->clientHeight;
    float bottom = (float)(v->scrollY * kScrollUnitPixels) + 2.0f * (float)v->clientHeight;
    for (PointerListNode* l = cellLines.head; l; l = l->next) {
        for (PointerListNode* n = static_cast<PageLine*>(l->data)->elements.head; n; n = n->next) {
            PageElement* e = static_cast<PageElement*>(n->data);
            float ex = e->x, ey = e->y;
            if (cull && (ey + oy > bottom || ey + oy + e->height < top)) continue;
            e->x = ex + ox;
            e->y = ey + oy;
            e->Draw(dc);
            e->x = ex;
            e->y = ey;
        }
    }
}
