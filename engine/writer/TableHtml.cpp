// A table written back: its TABLE, CAPTION, TR and TD or TH tags with the
// attributes the table kept, and each cell's elements as the page's are.
#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "engine/tables/HtmlTable.h"
#include "engine/writer/HtmlWriter.h"

namespace {

// The first flag set wins: with both left and right set the answer is "left". With none set it is
// null, which Attribute takes as no attribute at all.
const char* Horizontal(int left, int center, int right) {
    return left ? "left" : center ? "center" : right ? "right" : nullptr;
}

const char* Vertical(int top, int middle, int bottom) {
    return top ? "top" : middle ? "middle" : bottom ? "bottom" : nullptr;
}

// The name brings its own leading blank and "=", so a null value leaves no trace in the tag.
void Attribute(HtmlWriter& w, const char* name, const char* value) {
    if (!value) return;
    w.Append(name);
    w.Append(value);
}

}  // namespace

void TableElement::WriteHtml(HtmlWriter& w) {
    w.Record(*this);
    if (table) table->WriteHtml(w);
}

// Shared by captions and cells. cellDepth is a count, not a flag: a table inside a cell raises it
// to 2, and its end leaves 1, still inside the outer cell.
void HtmlTable::WriteCellHtml(PointerList& cellLines, HtmlWriter& w) {
    // A cell's first paragraph follows the cell's own start, on the page
    // and for the reader.
    w.wroteParagraphStart = w.pageParagraphStart = false;
    w.cellDepth += 1;
    for (PointerListNode* n = cellLines.head; n; n = n->next) {
        PageLine* l = static_cast<PageLine*>(n->data);
        for (PointerListNode* e = l->elements.head; e; e = e->next) w.WriteElement(*static_cast<PageElement*>(e->data));
    }
    w.cellDepth -= 1;
}

void HtmlTable::WriteHtml(HtmlWriter& w) {
    w.Append("\n<TABLE");
    // A width of 0 stands for none given. Border, padding and spacing have flags of their own
    // instead, so a given border=0 is still written.
    if (widthAttr != 0) {
        w.Append(" width=");
        w.AppendNumber(widthAttr);
        if (tableWidthIsPercent) w.Append('%');
    }
    if (borderGiven) {
        w.Append(" border=");
        w.AppendNumber(border);
    }
    if (paddingGiven) {
        w.Append(" cellpadding=");
        w.AppendNumber(cellPadding);
    }
    if (spacingGiven) {
        w.Append(" cellspacing=");
        w.AppendNumber(cellSpacing);
    }
    w.Append('>');
    // The table, each row and each cell save the reader's style and their
    // ends give it back; a header cell is bold.
    w.SaveStyle();
    // Each CAPTION of the table as one; the one read last gives the
    // alignment, so every one carries it.
    std::vector<int> starts = captionStarts;
    if (starts.empty() || starts.front() != 0) starts.insert(starts.begin(), 0);
    PointerListNode* line = captionLines.head;
    for (size_t c = 0; c < starts.size() && line; ++c) {
        w.Append("\n<CAPTION");
        if (captionTop)
            w.Append(" align=top");
        else if (captionBottom)
            w.Append(" align=bottom");
        w.Append('>');
        PointerList lines;
        // With starts {0, 2} and five lines the first caption takes two lines. The last one gets
        // -1, which counting down never brings to 0, so it takes the remaining three.
        int count = c + 1 < starts.size() ? starts[c + 1] - starts[c] : -1;
        // A temporary list over the same PageLine objects that captionLines holds; no line is
        // copied.
        for (; line && count != 0; line = line->next, --count) lines.Append(line->data);
        // No style is saved around a caption, so the style it ends with carries on into the next
        // caption or row.
        WriteCellHtml(lines, w);
        lines.Clear();
        w.Append("</CAPTION>");
    }
    for (PointerListNode* rn = rows.head; rn; rn = rn->next) {
        HtmlTableRow* row = static_cast<HtmlTableRow*>(rn->data);
        w.Append("\n<TR");
        Attribute(w, " align=", Horizontal(row->alignLeft, row->alignCenter, row->alignRight));
        Attribute(w, " valign=", Vertical(row->valignTop, row->valignMiddle, row->valignBottom));
        w.Append('>');
        w.SaveStyle();
        for (PointerListNode* cn = row->cells.head; cn; cn = cn->next) {
            HtmlTableCell* cell = static_cast<HtmlTableCell*>(cn->data);
            if (cell->isHeader) {
                w.Append("\n<TH");
                if (cell->startElement) cell->startElement->WriteHtml(w);
            } else {
                w.Append("\n<TD");
            }
            Attribute(w, " align=", Horizontal(cell->alignLeft, cell->alignCenter, cell->alignRight));
            Attribute(w, " valign=", Vertical(cell->valignTop, cell->valignMiddle, cell->valignBottom));
            // A span of 1 is what a cell has without the attribute, so it is left out.
            if (cell->colSpan > 1) {
                w.Append(" colspan=");
                w.AppendNumber(cell->colSpan);
            }
            if (cell->rowSpan > 1) {
                w.Append(" rowspan=");
                w.AppendNumber(cell->rowSpan);
            }
            if (!cell->bgColorText.IsEmpty()) {
                w.Append(" bgcolor=");
                w.AppendQuoted(cell->bgColorText);
            }
            int column = cell->column;
            // Widths are kept per column, so each cell placed in the column repeats its width,
            // with '%' where the column has one. The range test must come before the array is
            // read.
            if (column >= 0 && column < kTableColumns && widthAttrs[column] != 0) {
                w.Append(" width=");
                w.AppendNumber(widthAttrs[column]);
                if (widthIsPercent[column]) w.Append('%');
            }
            if (cell->noWrap) w.Append(" nowrap");
            w.Append('>');
            w.SaveStyle();
            // Set after SaveStyle, so the RestoreStyle below takes it back, and before the cell's
            // elements, so bold text in a header cell needs no tag of its own.
            if (cell->isHeader) w.styleBits |= kStyleBold;
            WriteCellHtml(cell->lines, w);
            if (cell->isHeader) {
                if (cell->endElement) cell->endElement->WriteHtml(w);
                w.Append("</TH>");
            } else {
                w.Append("</TD>");
            }
            // Restores run in the reverse order of the saves: cell, row, table. A missing one
            // would hand a later end tag the wrong style.
            w.RestoreStyle();
        }
        w.Append("\n</TR>");
        w.RestoreStyle();
    }
    w.Append("\n</TABLE>\n");
    w.RestoreStyle();
}
