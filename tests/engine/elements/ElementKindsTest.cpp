// The element kinds: what each answers to the yes-or-no tests, what a copy
// keeps, and the base fields taken from the view.
#include <functional>
#include <memory>

#include "engine/elements/Elements.h"
#include "engine/links/LinkArea.h"
#include "tests/engine/ViewFixture.h"

namespace {
// Checks page elements built straight from a view, without loading a page: their yes-or-no kind
// answers, the fields they take from the view, what Clone keeps, hit testing and font choice. The
// kind test packs expected answers into one integer with Bits and compares them one by one with
// what Answer returns, for an element and then for its copy. Elements read the view's font, colour
// and style fields while they are constructed, so a test sets those fields first. Anchors also
// count themselves in the view's openAnchorCount, which lets the tests see when they are created
// and freed.
class ElementKindsTest : public ViewFixture {};

// The values serve as bit positions in the masks Bits builds: Text, the fifth name, is bit 4 and
// has mask 16. kTests must stay last because the loops run up to it, and a new name also needs a
// case in Answer.
enum Test { RawTag, Floating, LineBreak, ParagraphStart, Text, ListItem, Table, Image, Anchor, Hidden,
            BlockStart, BlockEnd, PageLink, kTests };

// The result is compared with exactly 0 or 1, so a predicate that answers yes with another nonzero
// value fails. An index without a case gives -1, which matches neither.
int Answer(const PageElement& e, int t) {
    switch (t) {
    case RawTag: return e.IsRawTag();
    case Floating: return e.IsFloating();
    case LineBreak: return e.IsLineBreak();
    case ParagraphStart: return e.IsParagraphStart();
    case Text: return e.IsText();
    case ListItem: return e.IsListItem();
    case Table: return e.IsTable();
    case Image: return e.IsImage();
    case Anchor: return e.IsAnchor();
    case Hidden: return e.IsHiddenControl();
    case BlockStart: return e.IsBlockStart();
    case BlockEnd: return e.IsBlockEnd();
    // IsPageLink is asked through an AnchorElement, so the cast is made only after IsAnchor has
    // said yes; other kinds answer 0.
    case PageLink: return e.IsAnchor() ? static_cast<const AnchorElement&>(e).IsPageLink() : 0;
    }
    return -1;
}

// An empty list gives 0, the mask of a kind that says no to every test. Anchor and PageLink
// together give 256 + 4096 = 4352.
int Bits(std::initializer_list<int> tests) {
    int bits = 0;
    for (int t : tests) bits |= 1 << t;
    return bits;
}

TEST_F(ElementKindsTest, KindTestsAndTheirCopies) {
    wxHtml* v = MakeView();
    // make is a function so that each element is created inside the loop and freed there. A
    // copyAnswers of -1 means the copy answers like its original; 0 could not serve as that mark,
    // since it is a real mask.
    struct Case {
        const char* name;
        std::function<PageElement*()> make;
        int answers;
        int copyAnswers;  // PageLinkElement's copy is a plain anchor
    };
    // The image rows differ only in align: 4 and 5 make an image floating, 0 to 3 do not.
    auto image = [v](int align) {
        return new ImageElement(v, 1, 2, 30, 40, "alt", "a.gif", "", 0, 0, "", align, -1);
    };
    Case cases[] = {
        {"text", [v] { return new TextElement(v, 0, 0, 10, 15, "w"); }, Bits({Text}), -1},
        {"raw tag", [v] { return new RawTagElement(v, 0, 0, "FOO bar"); }, Bits({RawTag}), -1},
        {"anchor", [v] { return new AnchorElement(v, 0, 0, "a.html", "", 0); }, Bits({Anchor}), -1},
        {"page link", [v] { return new PageLinkElement(v, 0, 0, "p.html", "", 0); }, Bits({Anchor, PageLink}),
         Bits({Anchor})},
        {"anchor end", [v] { return new AnchorEndElement(v, 0, 0); }, 0, -1},
        {"image none", [&] { return image(0); }, Bits({Image}), -1},
        {"image top", [&] { return image(1); }, Bits({Image}), -1},
        {"image middle", [&] { return image(2); }, Bits({Image}), -1},
        {"image bottom", [&] { return image(3); }, Bits({Image}), -1},
        {"image left", [&] { return image(4); }, Bits({Image, Floating}), -1},
        {"image right", [&] { return image(5); }, Bits({Image, Floating}), -1},
        {"marquee", [v] { return new MarqueeElement(v, 0, 0, 100, 20); }, 0, -1},
        {"rule", [v] { return new RuleElement(v, 0, 0, 100, 2); }, Bits({BlockStart}), -1},
        {"list start", [v] { return new ListStartElement(v, 0, 0, kListOL); }, Bits({BlockStart}), -1},
        {"list end", [v] { return new ListEndElement(v, 0, 0, kListUL); }, Bits({BlockEnd}), -1},
        {"list item", [v] { return new ListItemElement(v, 0, 0, 0, 0); }, Bits({ListItem, BlockStart}), -1},
        {"numbered item", [v] { return new NumberedItemElement(v, 0, 0, 12, 15, "3."); },
         Bits({ListItem, BlockStart}), -1},
        {"bullet item", [v] { return new BulletItemElement(v, 0, 0, 10, 15); }, Bits({ListItem, BlockStart}), -1},
        {"line break", [v] { return new LineBreakElement(v, 0, 0); }, Bits({LineBreak, BlockEnd}), -1},
        {"paragraph", [v] { return new ParagraphElement(v, 0, 0, 1, 0); }, Bits({ParagraphStart, BlockStart}), -1},
        {"paragraph end", [v] { return new ParagraphEndElement(v, 0, 0); }, Bits({BlockStart}), -1},
        {"heading", [v] { return new HeadingElement(v, 0, 0, 2, "center"); }, Bits({BlockStart}), -1},
        {"heading end", [v] { return new HeadingEndElement(v, 0, 0, 2); }, Bits({BlockEnd}), -1},
        {"form control", [v] { return new FormControlElement(v, 0, 0, 50, 20, nullptr); }, 0, -1},
        {"hidden control", [v] { return new HiddenControlElement(v, 0, 0, nullptr); }, Bits({Hidden}), -1},
        {"table", [v] { return new TableElement(v, 0, 0, nullptr); }, Bits({Table}), -1},
        {"table row", [v] { return new TableRowElement(v, 0, 0, nullptr); }, Bits({BlockStart}), -1},
        {"table row end", [v] { return new TableRowEndElement(v, 0, 0); }, Bits({BlockEnd}), -1},
        {"table cell", [v] { return new TableCellElement(v, 0, 0, nullptr); }, 0, -1},
        {"table cell end", [v] { return new TableCellEndElement(v, 0, 0); }, 0, -1},
        {"table end", [v] { return new TableEndElement(v, 0, 0); }, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PageElement> e(c.make());
        // Shifting by t and keeping the lowest bit picks out one expected answer. The left-aligned
        // image has mask 128 + 2 = 130, so tests 1 and 7 expect 1 and the rest 0. Every test is
        // asked, so an unexpected yes fails just as a missing one does.
        for (int t = 0; t < kTests; ++t) EXPECT_EQ(Answer(*e, t), (c.answers >> t) & 1) << "test " << t;
        std::unique_ptr<PageElement> copy(e->Clone());
        ASSERT_NE(copy.get(), e.get());
        // For the page link this is 256 instead of 4352: its copy must still be an anchor but no
        // longer a page link.
        int expected = c.copyAnswers >= 0 ? c.copyAnswers : c.answers;
        for (int t = 0; t < kTests; ++t) EXPECT_EQ(Answer(*copy, t), (expected >> t) & 1) << "copy, test " << t;
        EXPECT_EQ(copy->x, e->x);
        EXPECT_EQ(copy->y, e->y);
        EXPECT_EQ(copy->width, e->width);
        EXPECT_EQ(copy->height, e->height);
        EXPECT_EQ(copy->view, e->view);
        EXPECT_EQ(copy->colour, e->colour);
    }
    // Each pass frees its element and its copy, so the anchors among them have taken their count
    // back by now.
    EXPECT_EQ(v->openAnchorCount, 0);
}

TEST_F(ElementKindsTest, BaseFieldsComeFromTheView) {
    wxHtml* v = MakeView();
    wxColour* navy = FindHtmlColour("navy");
    struct Case {
        int size, raw, pre, family, bits;
    } cases[] = {{20, 0, 0, 70, 0}, {200, 1, 0, 75, kStyleTeletype}, {-4, 0, 5, 72, kStyleBold | kStyleStrike}};
    // Font sizes 200 and -4 must arrive unchanged, with no limit applied on construction. The
    // preformatted value is reduced to 0 or 1, so the last row's 5 is read back as 1.
    for (const Case& c : cases) {
        v->fontSize = c.size;
        v->rawText = c.raw;
        v->preformatted = c.pre;
        v->fontFamily = c.family;
        v->styleBits = c.bits;
        v->textColour = navy;
        TextElement e(v, 3, 4, 5, 6, "x");
        v->fontSize = 9;  // later changes of the view do not reach the element
        EXPECT_EQ(e.fontSize, c.size);
        EXPECT_EQ(e.rawText, c.raw);
        EXPECT_EQ(e.preformatted, c.pre ? 1 : 0);
        EXPECT_EQ(e.family, c.family);
        EXPECT_EQ(e.styleBits, c.bits);
        EXPECT_EQ(e.colour, navy);
        EXPECT_EQ(e.view, v);
    }
}

TEST_F(ElementKindsTest, ClonesShareStringsAndKeepOwnFields) {
    wxHtml* v = MakeView();
    TextElement text(v, 0, 0, 10, 10, RefString("shared words"));
    // Taken after construction, so the check rests on the growth by one and not on how many
    // holders there were before.
    int before = text.text.Rep()->refCount;
    std::unique_ptr<TextElement> copy(static_cast<TextElement*>(text.Clone()));
    EXPECT_EQ(copy->text.Rep(), text.text.Rep());
    EXPECT_EQ(text.text.Rep()->refCount, before + 1);

    LinkArea area;
    AnchorElement anchor(v, 1, 2, "doc.html", "_top", 0);
    // The copy must hold this same pointer, not a LinkArea of its own. area is declared before
    // both anchors and so outlives them.
    anchor.linkArea = &area;
    EXPECT_EQ(v->openAnchorCount, 1);
    std::unique_ptr<AnchorElement> anchorCopy(static_cast<AnchorElement*>(anchor.Clone()));
    EXPECT_EQ(anchorCopy->linkArea, &area);
    EXPECT_EQ(anchorCopy->href, "doc.html");
    EXPECT_EQ(anchorCopy->target, "_top");
    EXPECT_EQ(anchorCopy->isName, 0);
    // A clone counts as an open anchor in its own right; freeing it takes the count from 2 to 1
    // and leaves the original counted.
    EXPECT_EQ(v->openAnchorCount, 2);
    anchorCopy.reset();
    EXPECT_EQ(v->openAnchorCount, 1);

    // loop, isMap, align and border get the different values 2, 1, 5 and 0, so a copy that mixed
    // up two of them would fail.
    ImageElement image(v, 1, 2, 3, 4, "alt", "i.png", "v.avi", 2, 1, "#m", 5, 0);
    std::unique_ptr<ImageElement> imageCopy(static_cast<ImageElement*>(image.Clone()));
    EXPECT_EQ(imageCopy->altText, "alt");
    EXPECT_EQ(imageCopy->src, "i.png");
    EXPECT_EQ(imageCopy->dynSrc, "v.avi");
    EXPECT_EQ(imageCopy->loop, 2);
    EXPECT_EQ(imageCopy->isMap, 1);
    EXPECT_EQ(imageCopy->useMap, "#m");
    EXPECT_EQ(imageCopy->align, 5);
    EXPECT_EQ(imageCopy->border, 0);

    NumberedItemElement item(v, 0, 0, 10, 10, "iv.");
    std::unique_ptr<NumberedItemElement> itemCopy(static_cast<NumberedItemElement*>(item.Clone()));
    EXPECT_EQ(itemCopy->label.Rep(), item.label.Rep());

    // Both flags are set at once: neither clears the other, on construction or in the copy.
    ParagraphElement p(v, 0, 0, 1, 1);
    std::unique_ptr<ParagraphElement> pCopy(static_cast<ParagraphElement*>(p.Clone()));
    EXPECT_EQ(pCopy->center, 1);
    EXPECT_EQ(pCopy->right, 1);

    // Level 9 lies beyond HTML's six heading levels and is still kept as given.
    HeadingElement h(v, 0, 0, 9, "right");
    std::unique_ptr<HeadingElement> hCopy(static_cast<HeadingElement*>(h.Clone()));
    EXPECT_EQ(hCopy->level, 9);
    EXPECT_EQ(hCopy->align, "right");

    // Set before the element is built, because the anchor end takes its linkHeight from the view
    // on construction.
    v->linkHeight = 27;
    AnchorEndElement end(v, 0, 0);
    EXPECT_EQ(end.linkHeight, 27);
    std::unique_ptr<AnchorEndElement> endCopy(static_cast<AnchorEndElement*>(end.Clone()));
    EXPECT_EQ(endCopy->linkHeight, 27);

    ListStartElement ls(v, 0, 0, kListDL);
    std::unique_ptr<ListStartElement> lsCopy(static_cast<ListStartElement*>(ls.Clone()));
    EXPECT_EQ(lsCopy->kind, kListDL);
}

TEST_F(ElementKindsTest, DeletingAnchorsLowersTheOpenCount) {
    wxHtml* v = MakeView();
    PointerList list;
    // These anchors have isName 1 and still count as open, as the page link below does: 3 + 1 = 4.
    // The text element adds nothing.
    for (int i = 0; i < 3; ++i) list.Append(new AnchorElement(v, 0, 0, "#a", "", 1));
    list.Append(new PageLinkElement(v, 0, 0, "p", "", 0));
    list.Append(new TextElement(v, 0, 0, 1, 1, "t"));
    EXPECT_EQ(v->openAnchorCount, 4);
    // Emptying the list alone would leave the count at 4. It falls to 0 only when the elements
    // themselves are deleted.
    DeleteElements(list);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(v->openAnchorCount, 0);
}

// The box starts at 10,20 and is 30 wide, so x = 10 + 30 - 1 = 39 is inside and 39.5 is not.
// Downwards the limit is the line height passed in, not the element's own height, and it is
// inclusive: with 15 the box ends at 35, and with 30 a point at y = 50 is still inside although
// the element is only 15 high.
TEST_F(ElementKindsTest, HitTestEdges) {
    wxHtml* v = MakeView();
    TextElement e(v, 10, 20, 30, 15, "x");
    struct Case {
        float x, y, lineHeight;
        int inside;
    } cases[] = {
        {10, 20, 15, 1},   {39, 20, 15, 1},    {39.5f, 20, 15, 0}, {9.9f, 20, 15, 0},
        {20, 35, 15, 1},   {20, 35.1f, 15, 0}, {20, 19.9f, 15, 0}, {20, 50, 30, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(e.HitTest(c.x, c.y, c.lineHeight), c.inside) << c.x << "," << c.y << " h " << c.lineHeight;
}

// The view's style 94 and weight 91 stand unless a style bit overrides them: teletype replaces the
// family with 75, italic makes the style 93 and bold makes the weight 92. The last row's 31 does
// all of this at once and sets the final flag too, so its family 71 gives way to 75.
TEST_F(ElementKindsTest, SelectFontRule) {
    wxHtml* v = MakeView();
    v->fontStyle = 94;
    v->fontWeight = 91;
    struct Case {
        int family, bits;
        FontDesc expected;
    } cases[] = {
        {72, 0, FontDesc(14, 72, 94, 91, false)},
        {72, kStyleTeletype, FontDesc(14, 75, 94, 91, false)},
        {74, kStyleItalic, FontDesc(14, 74, 93, 91, false)},
        {74, kStyleBold, FontDesc(14, 74, 94, 92, false)},
        {70, kStyleUnderline | kStyleStrike, FontDesc(14, 70, 94, 91, true)},
        {71, 31, FontDesc(14, 75, 93, 92, true)},
    };
    for (const Case& c : cases) {
        v->fontSize = 14;
        v->fontFamily = c.family;
        v->styleBits = c.bits;
        TextElement e(v, 0, 0, 1, 1, "x");
        // The rows share one surface, so each call must replace the font that the row before it
        // selected.
        e.SelectFont(Surface());
        EXPECT_EQ(Surface()->GetFont(), c.expected) << c.family << "/" << c.bits;
    }
}
}  // namespace
