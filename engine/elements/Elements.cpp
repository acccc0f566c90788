#include "engine/elements/Elements.h"

#include "base/SlabPool.h"
#include "engine/view/wxHtml.h"

// A page holds one per run of text; a field more costs a page of 8 MB about
// 1.7 MB. Fit a new field into what is left of the last word, or move it out.
static_assert(sizeof(void*) != 8 || sizeof(TextElement) == 72, "a text element grew");

namespace {
SlabPool textElementPool(sizeof(TextElement));
}  // namespace

void* TextElement::operator new(std::size_t size) { return textElementPool.New(size); }
void TextElement::operator delete(void* element, std::size_t size) { textElementPool.Delete(element, size); }

TextElement::TextElement(wxHtml* v, float px, float py, float w, float h, const RefString& t)
    : PageElement(v, px, py, w, h), text(t) {}

RawTagElement::RawTagElement(wxHtml* v, float px, float py, const RefString& t)
    : PageElement(v, px, py, 0, 0), tagText(t) {}

void AddRawTag(wxHtml& v, const char* tagText) {
    v.AddElement(new RawTagElement(&v, v.currentX, v.currentY, RefString(tagText)));
}

AnchorElement::AnchorElement(wxHtml* v, float px, float py, const RefString& h, const RefString& t, int name)
    : PageElement(v, px, py, 0, 0), href(h), target(t), isName(name) {
    ++view->openAnchorCount;
}

// A copy is one more live anchor, so that every destructor's decrement is
// matched.
AnchorElement::AnchorElement(const AnchorElement& other)
    : PageElement(other), linkArea(other.linkArea), href(other.href), target(other.target), isName(other.isName),
      bare(other.bare) {
    ++view->openAnchorCount;
}

AnchorElement::~AnchorElement() { --view->openAnchorCount; }

PageElement* AnchorElement::Clone() const { return new AnchorElement(*this); }

AnchorEndElement::AnchorEndElement(wxHtml* v, float px, float py)
    : PageElement(v, px, py, 0, 0), linkHeight(v->linkHeight) {}

ImageElement::ImageElement(wxHtml* v, float px, float py, float w, float h, const RefString& alt,
                           const RefString& source, const RefString& dyn, int lp, int map, const RefString& use,
                           int al, int bd)
    : PageElement(v, px, py, w, h),
      altText(alt),
      src(source),
      dynSrc(dyn),
      loop(lp),
      isMap(map),
      useMap(use),
      align(al),
      border(bd) {}

void DeleteElements(PointerList& list) {
    void* data = nullptr;
    while (list.PopFront(data)) delete static_cast<PageElement*>(data);
}
