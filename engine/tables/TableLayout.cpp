// The arithmetic that turns a table into sizes and positions: each cell's
// natural size when it ends, a nested table's provisional size when it ends,
// and at the outermost table's end the column widths, the re-wrapping of cell
// lines that are too wide, the row heights and the cells' places.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "engine/tables/HtmlTable.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

namespace {

constexpr float kTableLengthLimit = 16777216.0f;  // 2^24

PageElement* ElementOf(PointerListNode* n) { return static_cast<PageElement*>(n->data); }
PageLine* LineOf(PointerListNode* n) { return static_cast<PageLine*>(n->data); }

}  // namespace

float ClampTableLength(float length) {
    // NaN compares false both ways and becomes 0.
    if (!(length > -kTableLengthLimit)) return length != length ? 0 : -kTableLengthLimit;
    return std::min(length, kTableLengthLimit);
}

void ShiftCell(HtmlTableCell* cell, float dx, float dy) {
    for (PointerListNode* l = cell->lines.head; l; l = l->next)
        for (PointerListNode* n = LineOf(l)->elements.head; n; n = n->next) {
            ElementOf(n)->x += dx;
            ElementOf(n)->y += dy;
        }
}

float HtmlTable::ColumnSum(int first, int count) const {
    float sum = 0;
    for (int c = std::max(first, 0); c < first + count && c < kTableColumns; ++c) sum += maxWidths[c];
    return sum;
}

float HtmlTable::ColumnAdvance(int first, int end) const {
    float sum = 0;
    for (int c = std::max(first, 0); c < end && c < kTableColumns; ++c) sum += maxWidths[c] + cellSpacing + 2 * cellPadding;
    return sum;
}

float HtmlTable::MinimumWidth() const {
    float sum = 2 * border + cellSpacing;
    for (int c = 0; c < columnCount && c < kTableColumns; ++c) sum += minWidths[c] + cellSpacing + 2 * cellPadding;
    return ClampTableLength(sum);
}

float HtmlTable::RowSpanHeight(PointerListNode* row, int rowSpan) const {
    float sum = 0;
    for (int i = 0; row && i < rowSpan; ++i, row = row->next)
        sum += 2 * cellPadding + static_cast<HtmlTableRow*>(row->data)->height + cellSpacing;
    return sum;
}

float HtmlTable::MeasureText(PageElement* e, const char* text, int length, float* height) {
    float w = 0, h = 0;
    if (measureDC) {
        // The parse goes on measuring in its own font afterwards.
        FontDesc saved = measureDC->GetFont();
        e->SelectFont(measureDC);
        measureDC->GetTextExtent(text, length, &w, &h);
        measureDC->SetFont(saved);
    } else {
        h = e->height;
    }
    if (height) *height = h;
    return w;
}

void HtmlTable::MeasureCell(HtmlTableCell* cell) {
    cell->width = cell->height = 0;
    float minWidth = 0;
    // Paragraphs and breaks leave room between the lines that no line holds:
    // the cell reaches at least as far down as its lowest line.
    float bottom = 0;
    for (PointerListNode* l = cell->lines.head; l; l = l->next) {
        float lineRight = 0, lineHeight = 0;
        bool first = true;
        // No-break spaces that open a line (an indent written as &nbsp;
        // before a link) go with the word after them, even when the source
        // put a line end between the two.
        float lead = 0;
        // A left-aligned line that starts indented (a list item after its
        // bullet, a definition, a quotation) needs its indent beside its first
        // word: narrower, the word would go to a line of its own below the
        // bullet. Centred and right-aligned lines are placed on the page's
        // width while the cell is read, so their x says nothing yet.
        PageLine* line = LineOf(l);
        bool leftAligned = !line->centerBlock && !line->alignCenter && !line->alignRight;
        auto start = [&](PageElement* e) { return leftAligned ? std::max(lead, e->x) : lead; };
        // Form controls side by side (a search field and its button) stay
        // on one line whatever the column's width: the column holds them.
        float controlsLeft = 0, controlsBase = 0;
        bool inControls = false;
        for (PointerListNode* n = line->elements.head; n; n = n->next) {
            PageElement* e = ElementOf(n);
            lineRight = e->x + e->width;
            lineHeight = std::max(lineHeight, e->height);
            if (e->IsFormControl()) {
                if (!inControls) {
                    controlsLeft = e->x;
                    controlsBase = first ? start(e) : 0;
                }
                inControls = true;
                minWidth = std::max(minWidth, controlsBase + e->x + e->width - controlsLeft);
            } else if (e->width > 0) {
                inControls = false;
            }
            if (!first) continue;
            if (e->IsText()) {
                const RefString& text = static_cast<TextElement*>(e)->text;
                if (text.Length() && std::strspn(text.Text(), "\xA0 ") == (size_t)text.Length()) {
                    lead += e->width;
                    continue;
                }
                const char* blank = text.Length() > 1 ? std::strchr(text.Text() + 1, ' ') : nullptr;
                float word = blank ? MeasureText(e, text.Text(), (int)(blank - text.Text())) : e->width;
                minWidth = std::max(minWidth, start(e) + word);
                first = false;
            } else if (e->IsImage()) {
                minWidth = std::max(minWidth, start(e) + e->width);
                first = false;
            } else if (e->IsTable()) {
                // A nested table cannot be narrower than its own columns'
                // minimums: counted like a picture, it keeps the enclosing
                // column from being squeezed until the columns overlap.
                minWidth = std::max(minWidth, start(e) + static_cast<TableElement*>(e)->table->MinimumWidth());
                first = false;
            }
        }
        if (first) minWidth = std::max(minWidth, lead);
        cell->width = std::max(cell->width, lineRight);
        cell->height += lineHeight;
        bottom = std::max(bottom, LineOf(l)->y + lineHeight);
    }
    cell->height = std::max(cell->height, bottom);
    int c = cell->column;
    if (cell->colSpan == 1) {
        maxWidths[c] = ClampTableLength(std::max(maxWidths[c], cell->width + 4));
        minWidths[c] = ClampTableLength(std::max(minWidths[c], minWidth + 4));
    } else {
        float sum = ColumnSum(c, cell->colSpan);
        if (cell->width > sum) {
            float share = (cell->width - sum) / (float)cell->colSpan;
            for (int i = c; i < c + cell->colSpan && i < kTableColumns; ++i)
                maxWidths[i] = ClampTableLength(maxWidths[i] + share);
        }
    }
    if (cell->rowSpan == 1 && currentRow)
        currentRow->height = ClampTableLength(std::max(currentRow->height, cell->height + 8));
}

void HtmlTable::ComputeSize() {
    float base = 2 * border + cellSpacing;
    height = base;
    for (PointerListNode* r = rows.head; r; r = r->next)
        height += static_cast<HtmlTableRow*>(r->data)->height + 2 * cellPadding + cellSpacing;
    height = ClampTableLength(height);
    // The natural width stands until the outermost layout places the table.
    width = ClampTableLength(base + ColumnAdvance(0, columnCount));
    element->height = height;
    element->width = width;
}

void HtmlTable::Layout(wxHtml* v, float availableWidth) {
    float w = availableWidth;
    if (widthAttr != 0) w = tableWidthIsPercent ? widthAttr * availableWidth * 0.01f : widthAttr;
    for (int c = 0; c < columnCount; ++c) {
        if (widthAttrs[c] <= 0) continue;
        maxWidths[c] = widthIsPercent[c] ? widthAttrs[c] * maxWidths[c] * 0.01f : widthAttrs[c];
    }
    float sumMin = 0, sumMax = 0;
    for (int c = 0; c < columnCount; ++c) {
        sumMin += minWidths[c];
        sumMax += maxWidths[c];
    }
    if (sumMax < w) {
        // Columns without any width cannot be stretched in proportion.
        if (widthAttr != 0 && sumMax > 0)
            for (int c = 0; c < columnCount; ++c) maxWidths[c] *= w / sumMax;
    } else {
        // Too little room for even the minimums: each column keeps its
        // minimum and the table comes out wider than the room, rather than
        // its columns narrower than their widest words.
        float extra = std::max(w - sumMin, 0.0f);
        float range = sumMax - sumMin;
        if (range == 0) range = 1;
        // The padding and spacing taken off come back around the column, but
        // its content keeps at least its own minimum (the 4 added to it).
        for (int c = 0; c < columnCount; ++c)
            maxWidths[c] = std::max(minWidths[c] + extra * (maxWidths[c] - minWidths[c]) / range - (2 * cellPadding + cellSpacing),
                                    minWidths[c] - 4);
    }
    for (int c = 0; c < columnCount; ++c) maxWidths[c] = ClampTableLength(maxWidths[c]);

    for (PointerListNode* r = rows.head; r; r = r->next) {
        HtmlTableRow* row = static_cast<HtmlTableRow*>(r->data);
        for (PointerListNode* n = row->cells.head; n; n = n->next) WrapCell(v, static_cast<HtmlTableCell*>(n->data), row);
    }
}

void HtmlTable::WrapCell(wxHtml* v, HtmlTableCell* cell, HtmlTableRow* row) {
    float cellWidth = ColumnSum(cell->column, cell->colSpan);
    float contentHeight = 0, bottom = 0;
    // Lines a split added push the lines after them down by their height,
    // and so does a nested table that came out taller than first measured.
    std::unordered_set<PageLine*> added;
    float push = 0;
    for (PointerListNode* ln = cell->lines.head; ln; ln = ln->next) {
        PageLine* line = LineOf(ln);
        bool isAdded = added.count(line) != 0;
        if (!isAdded) line->y += push;
        float x = 0, maxH = 0, startX = 0;
        bool first = true;
        for (PointerListNode* en = line->elements.head; en; en = en->next) {
            PageElement* e = ElementOf(en);
            e->y = line->y;
            if (first) {
                x = startX = e->x;
                first = false;
            }
            if (e->IsTable()) {
                e->x = x;
                HtmlTable* nested = static_cast<TableElement*>(e)->table;
                float before = e->height;
                // Moved on by a split, it is placed already, for this same width.
                if (!nested->laidOut) {
                    nested->Layout(v, cellWidth);
                    nested->PlaceCells();
                    push += e->height - before;
                }
                maxWidths[cell->column] = ClampTableLength(std::max(maxWidths[cell->column], nested->width));
                maxH = std::max(maxH, e->height);
            } else if (e->IsImage() && static_cast<ImageElement*>(e)->align >= kAlignLeft &&
                       static_cast<ImageElement*>(e)->align <= kAlignRight) {
                // Floating images do not make the line taller.
            } else {
                maxH = std::max(maxH, e->height);
            }
            if (x + e->width <= cellWidth) {
                x += e->width;
                continue;
            }

            cell->alignLeft = 1;
            cell->alignCenter = cell->alignRight = 0;
            cell->valignTop = 1;
            cell->valignMiddle = cell->valignBottom = 0;
            PageLine* next = new PageLine;
            next->centerBlock = line->centerBlock;
            next->alignCenter = line->alignCenter;
            next->alignRight = line->alignRight;
            next->leftFloat = line->leftFloat;
            next->rightFloat = line->rightFloat;
            next->leftMargin = line->leftMargin;
            next->rightMargin = line->rightMargin;
            next->y = line->y + maxH;
            PointerListIterator(&cell->lines, ln).InsertAfter(next);
            added.insert(next);
            if (!e->IsText()) continue;  // it stays; the new line stays empty

            TextElement* text = static_cast<TextElement*>(e);
            const char* s = text->text.Text();
            int length = (int)text->text.Length();
            int at = -1;  // where the word that does not fit begins
            for (int pos = 0; pos < length;) {
                const char* blank = static_cast<const char*>(std::memchr(s + pos, ' ', (size_t)(length - pos)));
                int end = blank ? (int)(blank - s) + 1 : length;
                float ww = MeasureText(e, s + pos, end - pos);
                // A line keeps at least one word, so a split always makes
                // progress: the first word on a line stays on it.
                bool lineHasSomething = pos > 0 || x > startX;
                if (x != 0 && lineHasSomething && x + ww > cellWidth) {
                    at = pos;
                    break;
                }
                x += ww;
                pos = end;
            }
            if (at < 0) continue;  // every word fitted: it stays whole

            cell->width = cellWidth;
            float restHeight = 0;
            TextElement* rest = new TextElement(*text);
            rest->text = RefString(s + at, (unsigned)(length - at));
            rest->width = MeasureText(e, s + at, length - at, &restHeight);
            rest->height = restHeight;
            // A break the parse kept after the text now follows its rest.
            rest->breakBefore = 0;
            text->breakAfter = "";
            rest->x = next->leftMargin;
            rest->y = next->y;
            text->text = RefString(s, (unsigned)at);
            text->width = MeasureText(e, text->text.Text(), at);
            x = next->leftMargin + rest->width;
            next->elements.Append(rest);
            // Everything after it on the line goes along.
            while (en->next) {
                PageElement* f = ElementOf(en->next);
                PointerListIterator it(&line->elements, en->next);
                it.RemoveCurrent();
                f->x = x;
                f->y = next->y;
                x += f->width;
                next->elements.Append(f);
            }
            break;
        }
        // A line's height is its tallest element. A line a split added takes
        // that room from the lines after it, even when the walk over it ended
        // on an element that added yet another (empty) line.
        line->height = 0;
        for (PointerListNode* en = line->elements.head; en; en = en->next)
            line->height = std::max(line->height, ElementOf(en)->height);
        if (isAdded) push += line->height;
        contentHeight += line->height;
        bottom = std::max(bottom, line->y + line->height);
    }
    contentHeight = std::max(contentHeight, bottom);
    row->height = ClampTableLength(std::max(row->height, contentHeight + 5));
}

void HtmlTable::PlaceCells() {
    float x0 = cellSpacing + border;
    float y = cellSpacing + border;
    width = height = 2 * border + cellSpacing;
    for (PointerListNode* r = rows.head; r; r = r->next) {
        HtmlTableRow* row = static_cast<HtmlTableRow*>(r->data);
        float x = x0;
        int col = 0;
        for (PointerListNode* n = row->cells.head; n; n = n->next) {
            HtmlTableCell* cell = static_cast<HtmlTableCell*>(n->data);
            if (col < cell->column) {
                x += ColumnAdvance(col, cell->column);
                col = cell->column;
            }
            if (cell->colSpan > 1) {
                float sum = ColumnSum(cell->column, cell->colSpan);
                if (cell->width > sum) {
                    float share = (cell->width - sum) / (float)cell->colSpan;
                    for (int c = cell->column; c < cell->column + cell->colSpan && c < kTableColumns; ++c)
                        maxWidths[c] = ClampTableLength(maxWidths[c] + share);
                }
            }
            float cellW = ColumnSum(cell->column, cell->colSpan);
            float cellH = RowSpanHeight(r, cell->rowSpan);
            float dx, dy;
            if (cell->alignCenter) dx = x + (cellW - cell->width - cellPadding) * 0.5f;
            else if (cell->alignRight) dx = x + cellW - cell->width - cellPadding + 2;
            else dx = x + cellPadding + 2;
            if (cell->valignBottom) dy = y + cellH - cell->height - cellPadding - 4;
            else if (cell->valignTop) dy = y + cellPadding + 4;
            else dy = y + (cellH - cell->height - cellPadding) * 0.5f;
            ShiftCell(cell, ClampTableLength(dx), ClampTableLength(dy));
            x += maxWidths[col] + cellSpacing + 2 * cellPadding;
            col += 1;
        }
        float step = row->height + 2 * cellPadding + cellSpacing;
        height += step;
        y = ClampTableLength(y + step);
    }
    width = ClampTableLength(2 * border + cellSpacing + ColumnAdvance(0, columnCount));
    // The caption goes below the rows, whatever its ALIGN.
    y += border;
    for (PointerListNode* l = captionLines.head; l; l = l->next) {
        float lineH = 0;
        for (PointerListNode* n = LineOf(l)->elements.head; n; n = n->next) {
            PageElement* e = ElementOf(n);
            e->x += x0;
            e->y += y;
            lineH = std::max(lineH, e->height);
        }
        height += lineH;
        y += lineH;
    }
    height = ClampTableLength(height);
    if (element) {
        element->width = width;
        element->height = height;
    }
    laidOut = 1;
}

// ---------------------------------------------------------------- records

HtmlTableCell::~HtmlTableCell() { DeletePageLines(lines); }

HtmlTableRow::~HtmlTableRow() {
    void* data = nullptr;
    while (cells.PopFront(data)) delete static_cast<HtmlTableCell*>(data);
}

HtmlTable::~HtmlTable() {
    void* data = nullptr;
    while (rows.PopFront(data)) delete static_cast<HtmlTableRow*>(data);
    DeletePageLines(captionLines);
}

void FreeTable(HtmlTable* table) { delete table; }
