// Table tests: pages laid out on the fixed-metric surface (12 pt: 6 px per
// character, 15 px high; 10 pt: 5 px and 12.5 px), and the table records
// they produce.
#pragma once

#include <string>
#include <vector>

#include "engine/tables/HtmlTable.h"
#include "tests/engine/ParserFixture.h"

class TableFixture : public ParserFixture {
protected:
    // The page's tables in document order (outermost ones only).
    std::vector<HtmlTable*> Tables() const {
        std::vector<HtmlTable*> out;
        for (PageElement* e : Elements())
            if (e->IsTable()) out.push_back(static_cast<TableElement*>(e)->table);
        return out;
    }
    HtmlTable* FirstTable() const {
        auto tables = Tables();
        return tables.empty() ? nullptr : tables[0];
    }
    static HtmlTableRow* Row(HtmlTable* t, int index) {
        PointerListNode* n = t->rows.head;
        for (int i = 0; n && i < index; ++i) n = n->next;
        return n ? static_cast<HtmlTableRow*>(n->data) : nullptr;
    }
    static HtmlTableCell* Cell(HtmlTable* t, int row, int index) {
        HtmlTableRow* r = Row(t, row);
        if (!r) return nullptr;
        PointerListNode* n = r->cells.head;
        for (int i = 0; n && i < index; ++i) n = n->next;
        return n ? static_cast<HtmlTableCell*>(n->data) : nullptr;
    }
    // Every element of the lines, in order.
    static std::vector<PageElement*> ElementsOf(PointerList& lines) {
        std::vector<PageElement*> out;
        for (PointerListNode* l = lines.head; l; l = l->next)
            for (PointerListNode* n = static_cast<PageLine*>(l->data)->elements.head; n; n = n->next)
                out.push_back(static_cast<PageElement*>(n->data));
        return out;
    }
    static std::vector<TextElement*> TextsOf(PointerList& lines) {
        std::vector<TextElement*> out;
        for (PageElement* e : ElementsOf(lines))
            if (e->IsText()) out.push_back(static_cast<TextElement*>(e));
        return out;
    }
    // The texts of a cell joined with '|'.
    static std::string CellText(HtmlTableCell* cell) {
        std::string out;
        for (TextElement* t : TextsOf(cell->lines)) {
            if (!out.empty()) out += '|';
            out += t->text.Text();
        }
        return out;
    }
    static HtmlTable* NestedIn(HtmlTableCell* cell) {
        for (PageElement* e : ElementsOf(cell->lines))
            if (e->IsTable()) return static_cast<TableElement*>(e)->table;
        return nullptr;
    }
    // A page in 10 pt, where 5 px per character gives the round widths of
    // the worked examples.
    wxHtml* LayoutSmall(const std::string& html, int width = 600, int height = 500) {
        if (!view) MakeProbeView(width, height);
        view->fontSizeN0 = 10;
        return Layout(html, width, height);
    }
};
