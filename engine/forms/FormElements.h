// Room on a line between two parts of one form control (the path field and
// the button of a FILE input); it draws and writes nothing.
#pragma once

#include "engine/elements/PageElement.h"

class FormGapElement : public PageElement {
public:
    FormGapElement(wxHtml* view, float x, float y, float width) : PageElement(view, x, y, width, 0) {}
    void Draw(DrawSurface*) override {}
    PageElement* Clone() const override { return new FormGapElement(*this); }
    int IsFormControl() const override { return 1; }
};
