#include "engine/layout/PageLine.h"

#include "base/SlabPool.h"
#include "engine/view/wxHtml.h"

// A page holds one per line of text, and every byte more is paid on each.
// New yes-or-no settings take a byte beside the others.
static_assert(sizeof(void*) != 8 || sizeof(PageLine) == 56, "a page line grew");

namespace {
SlabPool linePool(sizeof(PageLine));
}  // namespace

void* PageLine::operator new(std::size_t size) { return linePool.New(size); }
void PageLine::operator delete(void* line, std::size_t size) { linePool.Delete(line, size); }

PageLine::~PageLine() { DeleteElements(elements); }

void DeletePageLines(PointerList& lines) {
    void* data = nullptr;
    while (lines.PopFront(data)) delete static_cast<PageLine*>(data);
}
