// Where a view's window shows ink of one kind (a colour family, as text of
// that colour comes out smoothed against the page), and whether two such
// boxes meet; and the text elements of a page as they were drawn.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "tests/engine/DrawnBox.h"
#include "tests/support/Colours.h"

namespace ink {

using Kind = std::function<bool(int r, int g, int b)>;

inline bool Red(int r, int g, int b) { return testsupport::IsRedInk({r, g, b}); }
inline bool Blue(int r, int g, int b) { return testsupport::IsBlueInk({r, g, b}); }
inline bool Green(int r, int g, int b) { return testsupport::IsGreenInk({r, g, b}); }
inline bool Black(int r, int g, int b) { return testsupport::IsBlackInk({r, g, b}); }

inline DrawnBox Box(const wxImage& image, const Kind& kind, int x0 = 0, int y0 = 0, int x1 = 1 << 30,
                    int y1 = 1 << 30) {
    return BoxOf(image, kind, x0, y0, x1, y1);
}

inline bool Meet(const DrawnBox& a, const DrawnBox& b) {
    if (a.Empty() || b.Empty()) return false;
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

inline std::string Describe(const DrawnBox& b) {
    if (b.Empty()) return "(none)";
    return "(" + std::to_string(b.left) + "," + std::to_string(b.top) + ")-(" + std::to_string(b.right) + "," +
           std::to_string(b.bottom) + ")";
}

// Every text element of the lines, in order.
inline std::vector<TextElement*> Texts(PointerList* lines) {
    std::vector<TextElement*> out;
    for (PointerListNode* l = lines ? lines->head : nullptr; l; l = l->next)
        for (PointerListNode* n = static_cast<PageLine*>(l->data)->elements.head; n; n = n->next) {
            auto* e = static_cast<PageElement*>(n->data);
            if (e->IsText()) out.push_back(static_cast<TextElement*>(e));
        }
    return out;
}

// The first pair of texts (blanks aside) whose boxes, as drawn, share a
// pixel; empty when none do.
inline std::string OverlappingTexts(const std::vector<TextElement*>& texts) {
    auto blank = [](TextElement* t) { return std::string(t->text.Text()).find_first_not_of(" \xA0") == std::string::npos; };
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            TextElement *a = texts[i], *b = texts[j];
            if (blank(a) || blank(b)) continue;
            if (a->x < b->x + b->width && b->x < a->x + a->width && a->y < b->y + b->height && b->y < a->y + a->height)
                return std::string("\"") + a->text.Text() + "\" and \"" + b->text.Text() + "\"";
        }
    return "";
}

}  // namespace ink
