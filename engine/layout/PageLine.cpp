#include "engine/layout/PageLine.h"

#include "engine/view/wxHtml.h"

PageLine::~PageLine() { DeleteElements(elements); }

void DeletePageLines(PointerList& lines) {
    void* data = nullptr;
    while (lines.PopFront(data)) delete static_cast<PageLine*>(data);
}
