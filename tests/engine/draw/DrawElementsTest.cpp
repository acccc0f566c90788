// What each kind of element draws on the surface, and the link areas and
// loads that drawing registers.
#include <wx/button.h>

#include "engine/elements/Elements.h"
#include "engine/forms/FormControl.h"
#include "engine/links/LinkArea.h"
#include "tests/engine/ViewFixture.h"

namespace {
// Gives each test a view whose background counts as painted, so that drawing an element adds no
// Clear to the recorded calls, and a known blue 12-point style for elements to take over when they
// are constructed.
class DrawElementsTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        MakeView();
        view->backgroundDrawn = 1;
        view->textColour = FindHtmlColour("blue");
        view->fontSize = 12;
    }
    // Walks from the head and gives null when the list is shorter than index + 1, which the Expect
    // helpers report as a failure. The cast is unchecked, so T must be the type the list really
    // holds.
    template <class T>
    static T* Nth(PointerList& list, int index) {
        PointerListNode* n = list.head;
        for (int i = 0; n && i < index; ++i) n = n->next;
        return n ? static_cast<T*>(n->data) : nullptr;
    }
    LinkArea* Area(int index) { return Nth<LinkArea>(view->linkAreas, index); }
    PendingLoad* Load(PointerList& queue, int index) { return Nth<PendingLoad>(queue, index); }
    // Every field of an area drawing registered.
    struct AreaFields {
        int isName, isMap;
        const char *href, *useMap, *target;
        float x, y, width, height;
        // Compared by address: the anchor element that registered the area, or null for an area
        // made by an image outside a link.
        const PageElement* anchor;
    };
    // A failed ASSERT returns from this helper only, so the calling test goes on after a null
    // area. The helper must return void for ASSERT to compile.
    static void ExpectArea(const LinkArea* got, const AreaFields& want) {
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->isName, want.isName);
        EXPECT_EQ(got->isMap, want.isMap);
        EXPECT_STREQ(got->href.Text(), want.href);
        EXPECT_STREQ(got->useMap.Text(), want.useMap);
        EXPECT_STREQ(got->target.Text(), want.target);
        EXPECT_EQ(got->x, want.x);
        EXPECT_EQ(got->y, want.y);
        EXPECT_EQ(got->width, want.width);
        EXPECT_EQ(got->height, want.height);
        EXPECT_EQ(got->anchor, want.anchor);
    }
    // Every field of a queued load.
    struct LoadFields {
        // The tests expect one of these three to be set in a load and the other two to be empty.
        const char *imageURL, *videoURL, *soundURL;
        float x, y, width, height;
    };
    static void ExpectLoad(const PendingLoad* got, const LoadFields& want) {
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got->imageURL.Text(), want.imageURL);
        EXPECT_STREQ(got->videoURL.Text(), want.videoURL);
        EXPECT_STREQ(got->soundURL.Text(), want.soundURL);
        EXPECT_EQ(got->x, want.x);
        EXPECT_EQ(got->y, want.y);
        EXPECT_EQ(got->width, want.width);
        EXPECT_EQ(got->height, want.height);
    }
};

TEST_F(DrawElementsTest, BaseDrawBringsTheSurfaceToTheElementsStyle) {
    // An element takes its style from the view when it is constructed. The view is switched to
    // another style afterwards, so that Draw has something to bring back.
    view->textColour = FindHtmlColour("red");
    view->fontSize = 18;
    view->styleBits = kStyleItalic;
    view->fontFamily = 74;
    RawTagElement tag(view, 0, 0, "X");
    view->textColour = FindHtmlColour("blue");
    view->fontSize = 12;
    view->styleBits = 0;
    view->fontFamily = 70;

    view->backgroundDrawn = 0;
    view->bgColorName = "yellow";
    tag.Draw(Surface());
    EXPECT_EQ(view->backgroundDrawn, 1);  // the first element paints the background
    EXPECT_EQ(Surface()->CallsOf(DrawCallKind::Clear).size(), 1u);
    EXPECT_EQ(Surface()->GetTextForeground(), SurfaceColour(255, 0, 0));
    EXPECT_EQ(Surface()->GetFont(), FontDesc(18, 74, 93, 90, false));
    // Drawing changes the view's own style fields as well as the surface: from blue, 12 and 70 to
    // the element's red, 18 and 74.
    EXPECT_EQ(view->textColour, FindHtmlColour("red"));
    EXPECT_EQ(view->fontSize, 18);
    EXPECT_EQ(view->styleBits, kStyleItalic);
    EXPECT_EQ(view->fontFamily, 74);

    // In analysis mode the background is left alone.
    view->backgroundDrawn = 0;
    view->analysisMode = 1;
    // Drops the Clear recorded by the first drawing, which would otherwise be found by the check
    // below.
    Surface()->ClearCalls();
    tag.Draw(Surface());
    EXPECT_EQ(view->backgroundDrawn, 0);
    EXPECT_TRUE(Surface()->CallsOf(DrawCallKind::Clear).empty());
}

TEST_F(DrawElementsTest, TextAndItsStrikeLine) {
    view->styleBits = kStyleStrike;
    view->textColour = FindHtmlColour("maroon");
    TextElement struck(view, 10, 20, 60, 15, "struck");
    // Reset before the second element is built, so that only the first one carries the strike bit.
    view->styleBits = 0;
    TextElement plain(view, 80, 20, 30, 15, "plain");
    struck.Draw(Surface());
    plain.Draw(Surface());
    auto texts = Surface()->CallsOf(DrawCallKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "struck");
    EXPECT_EQ(texts[0].x, 10);
    EXPECT_EQ(texts[0].y, 20);
    EXPECT_EQ(texts[1].text, "plain");
    auto lines = Surface()->CallsOf(DrawCallKind::Line);
    // One line for two texts: the plain one adds none. It runs from x 10 to 10 + 60 = 70 at two
    // thirds of the height, 20 + 10 = 30, in the element's own maroon.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0].x, 10);
    EXPECT_FLOAT_EQ(lines[0].y, 20 + 15 * 0.6666667f);
    EXPECT_FLOAT_EQ(lines[0].x2, 70);
    EXPECT_FLOAT_EQ(lines[0].y2, lines[0].y);
    EXPECT_EQ(lines[0].pen, (PenDesc{SurfaceColour(128, 0, 0), 1, kDrawSolid}));
}

TEST_F(DrawElementsTest, BulletsLabelsAndRules) {
    view->textColour = FindHtmlColour("green");
    BulletItemElement bullet(view, 30, 40, 10, 15);
    NumberedItemElement number(view, 30, 60, 18, 15, "12.");
    RuleElement rule(view, 4, 100, 300, 5);
    bullet.Draw(Surface());
    auto ellipses = Surface()->CallsOf(DrawCallKind::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].x, 30);
    EXPECT_EQ(ellipses[0].y, 45);
    // For an ellipse x2 and y2 hold the width and height, while for a line they hold the end
    // point.
    EXPECT_EQ(ellipses[0].x2, 4);
    EXPECT_EQ(ellipses[0].y2, 4);
    EXPECT_EQ(ellipses[0].pen.colour, SurfaceColour(255, 0, 0));
    // Red serves for the ring alone: after drawing, the pen has the element's green again.
    EXPECT_EQ(Surface()->GetPen(), (PenDesc{SurfaceColour(0, 128, 0), 1, kDrawSolid}));

    number.Draw(Surface());
    EXPECT_EQ(Surface()->DrawnTexts(), "12.");

    wxColour darkGrey = wxTheColourDatabase->Find("DARK GREY");
    SurfaceColour groove(darkGrey.Red(), darkGrey.Green(), darkGrey.Blue());
    struct Line {
        float x1, y1, x2, y2;
        PenDesc pen;
    };
    // Compares the count first, so that a missing line ends the lambda before the loop reads past
    // the recorded lines. The index after each check names the line that differs.
    auto expectLines = [&](const std::vector<Line>& expected) {
        auto lines = Surface()->CallsOf(DrawCallKind::Line);
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(lines[i].x, expected[i].x1) << i;
            EXPECT_EQ(lines[i].y, expected[i].y1) << i;
            EXPECT_EQ(lines[i].x2, expected[i].x2) << i;
            EXPECT_EQ(lines[i].y2, expected[i].y2) << i;
            EXPECT_EQ(lines[i].pen, expected[i].pen) << i;
        }
    };
    // A thick rule: the dark top and left edges, the light rest of its box
    // filled below its top.
    Surface()->ClearCalls();
    // An odd brush that the rule itself does not use, so that the check after drawing can tell
    // whether it was put back.
    Surface()->SetBrush(SurfaceColour(1, 2, 3), kDrawTransparent);
    rule.Draw(Surface());
    // The rule is 300 by 5 at (4, 100): the top edge runs to 4 + 300 = 304 and the left edge down
    // to 100 + 5 - 1 = 104. The filled box starts one pixel in, at (5, 101), and is 5 - 1 = 4
    // high.
    expectLines({{4, 100, 304, 100, {groove, 1, kDrawSolid}}, {4, 100, 4, 104, {groove, 1, kDrawSolid}}});
    auto boxes = Surface()->CallsOf(DrawCallKind::Rectangle);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].x, 5);
    EXPECT_EQ(boxes[0].y, 101);
    EXPECT_EQ(boxes[0].x2, 300);
    EXPECT_EQ(boxes[0].y2, 4);
    EXPECT_EQ(boxes[0].brush, (BrushDesc{SurfaceColour(240, 240, 240), kDrawSolid}));
    // With a transparent pen the box gets no outline, so it adds no edge of another colour beside
    // the groove lines.
    EXPECT_EQ(boxes[0].pen.style, kDrawTransparent);
    EXPECT_EQ(Surface()->GetPen(), (PenDesc{SurfaceColour(0, 128, 0), 1, kDrawSolid}));
    EXPECT_EQ(Surface()->GetBrush(), (BrushDesc{SurfaceColour(1, 2, 3), kDrawTransparent}));

    // The ordinary thin rule keeps its groove of lines.
    RuleElement thin(view, 4, 200, 300, 2);
    Surface()->ClearCalls();
    thin.Draw(Surface());
    // At height 2 there is no fill: dark lines run along the top at 200 and down the left side,
    // light ones along the bottom at 200 + 2 = 202 and up the right side at 4 + 300 = 304.
    expectLines({
        {4, 200, 304, 200, {groove, 1, kDrawSolid}},
        {4, 200, 4, 203, {groove, 1, kDrawSolid}},
        {5, 202, 304, 202, {SurfaceColour(240, 240, 240), 1, kDrawSolid}},
        {304, 202, 304, 199, {SurfaceColour(240, 240, 240), 1, kDrawSolid}},
    });
    EXPECT_TRUE(Surface()->CallsOf(DrawCallKind::Rectangle).empty());
    EXPECT_EQ(Surface()->GetPen(), (PenDesc{SurfaceColour(0, 128, 0), 1, kDrawSolid}));
}

TEST_F(DrawElementsTest, SuppressedDrawingPaintsNothingButStillRegisters) {
    view->suppressDrawing = 1;
    TextElement text(view, 0, 0, 10, 15, "t");
    BulletItemElement bullet(view, 0, 0, 10, 15);
    NumberedItemElement number(view, 0, 0, 10, 15, "1.");
    RuleElement rule(view, 0, 0, 100, 2);
    LineBreakElement br(view, 0, 0);
    AnchorElement anchor(view, 5, 6, "x.html", "", 0);
    ImageElement image(view, 7, 8, 20, 20, "", "i.gif", "", 0, 0, "", 0, -1);
    view->textColour = FindHtmlColour("red");  // no base Draw may apply it
    for (PageElement* e : std::initializer_list<PageElement*>{&text, &bullet, &number, &rule, &br, &anchor, &image})
        e->Draw(Surface());
    EXPECT_TRUE(Surface()->Calls().empty());
    EXPECT_EQ(view->textColour, FindHtmlColour("red"));
    // The one area is the anchor's. The image names no map and adds none, but its load is queued
    // even though nothing is painted.
    EXPECT_EQ(view->linkAreas.Count(), 1);
    EXPECT_EQ(view->imageQueue.Count(), 1);
}

// The marquee is built with red at 30 points while the view goes back to blue at 12, and the
// background is marked unpainted. Applying the element's style or painting the background would
// therefore show up in the font, the size or the flag.
TEST_F(DrawElementsTest, MarqueeLeavesTheSurfaceAlone) {
    view->textColour = FindHtmlColour("red");
    view->fontSize = 30;
    MarqueeElement marquee(view, 0, 0, 200, 20);
    view->textColour = FindHtmlColour("blue");
    view->fontSize = 12;
    view->backgroundDrawn = 0;
    FontDesc font = Surface()->GetFont();
    marquee.Draw(Surface());
    EXPECT_TRUE(Surface()->Calls().empty());
    EXPECT_EQ(Surface()->GetFont(), font);
    EXPECT_EQ(view->backgroundDrawn, 0);
    EXPECT_EQ(view->fontSize, 12);
}

TEST_F(DrawElementsTest, LinkAreasOfAnchorsInTheFirstLayoutOnly) {
    AnchorElement link(view, 40, 100, "doc.html", "right", 0);
    link.Draw(Surface());
    ASSERT_EQ(view->linkAreas.Count(), 1);
    LinkArea* area = Area(0);
    EXPECT_EQ(link.linkArea, area);
    // The anchor registers its area at its own position with no size yet; the end element fills in
    // width and height later, through the same object.
    ExpectArea(area, {0, 0, "doc.html", "", "right", 40, 100, 0, 0, &link});

    struct Case {
        float endX, linkHeight, width, height;
    } cases[] = {{100, 0, 60, 15}, {100, 40, 60, 40}, {10, 3, -30, 15}};  // 15: "X" at 12 pt
    // The width is endX less the link's x of 40, so a link ending further left than it began gets
    // 10 - 40 = -30. The height is linkHeight but at least the text height: 0 and 3 both give 15,
    // while 40 stays 40.
    for (const Case& c : cases) {
        view->linkHeight = c.linkHeight;
        area->height = 0;  // a link that drew nothing yet
        AnchorEndElement end(view, c.endX, 100);
        end.Draw(Surface());
        EXPECT_EQ(area->width, c.width);
        EXPECT_EQ(area->height, c.height);
    }

    view->layoutDone = 1;  // repaints register nothing
    AnchorElement name(view, 0, 0, "here", "", 1);
    name.Draw(Surface());
    AnchorEndElement end(view, 500, 0);
    end.Draw(Surface());
    EXPECT_EQ(view->linkAreas.Count(), 1);
    // Still the value from the last case above; an end at 500 would have made it 500 - 40 = 460
    // had the layout not been done.
    EXPECT_EQ(area->width, -30);
}

// An image inside an open link changes that link's area, while one outside gets an area of its own
// only if it names a map.
TEST_F(DrawElementsTest, ImagesInAndOutsideLinks) {
    AnchorElement link(view, 10, 10, "big.html", "", 0);
    link.Draw(Surface());
    ImageElement inLink(view, 10, 10, 64, 48, "", "a.gif", "", 0, 1, "#m1", 0, -1);
    inLink.Draw(Surface());
    ASSERT_EQ(view->linkAreas.Count(), 1);
    EXPECT_EQ(Area(0)->isMap, 1);
    EXPECT_EQ(Area(0)->useMap, "#m1");
    // The area takes on the image's height at once, before the end of the link is drawn.
    EXPECT_EQ(Area(0)->height, 48);

    // Closes the link at the image's right edge, 10 + 64 = 74. Without this the next image would
    // still count as part of it.
    AnchorEndElement linkEnd(view, 74, 10);
    linkEnd.Draw(Surface());
    ImageElement alone(view, 100, 200, 30, 20, "", "b.gif", "", 0, 0, "#m2", 0, -1);
    alone.Draw(Surface());
    ASSERT_EQ(view->linkAreas.Count(), 2);
    // The map name stands in for the missing link address, so it appears as both href and useMap.
    // The box is the image's own, and no anchor belongs to it.
    ExpectArea(Area(1), {0, 0, "#m2", "#m2", "", 100, 200, 30, 20, nullptr});

    ImageElement plain(view, 0, 0, 5, 5, "", "c.gif", "", 0, 0, "", 0, -1);
    plain.Draw(Surface());
    EXPECT_EQ(view->linkAreas.Count(), 2);
    view->openAnchorCount = 1;  // the anchor element is still alive
}

// One element with both a picture and a clip queues two loads, in separate queues but with the
// same box.
TEST_F(DrawElementsTest, ImagesAndVideosQueueTheirLoads) {
    ImageElement image(view, 3, 4, 30, 40, "", "pic.gif", "clip.avi", 0, 0, "", 0, -1);
    image.Draw(Surface());
    ASSERT_EQ(view->imageQueue.Count(), 1);
    ASSERT_EQ(view->mediaQueue.Count(), 1);
    ExpectLoad(Load(view->imageQueue, 0), {"pic.gif", "", "", 3, 4, 30, 40});
    ExpectLoad(Load(view->mediaQueue, 0), {"", "clip.avi", "", 3, 4, 30, 40});

    // A repaint while the load still waits queues nothing twice; once the
    // loader has taken it, a repaint asks for the image again, not the video.
    view->layoutDone = 1;
    image.Draw(Surface());
    EXPECT_EQ(view->mediaQueue.Count(), 1);
    EXPECT_EQ(view->imageQueue.Count(), 1);
    DeletePendingLoads(view->imageQueue);
    DeletePendingLoads(view->mediaQueue);
    image.Draw(Surface());
    EXPECT_EQ(view->imageQueue.Count(), 1);
    EXPECT_TRUE(view->mediaQueue.IsEmpty());

    DeletePendingLoads(view->imageQueue);
    DeletePendingLoads(view->mediaQueue);
    // Back to the first layout, where both loads were queued before, so that analysis mode alone
    // accounts for the empty queues.
    view->layoutDone = 0;
    view->analysisMode = 1;
    image.Draw(Surface());
    EXPECT_TRUE(view->imageQueue.IsEmpty());
    EXPECT_TRUE(view->mediaQueue.IsEmpty());
}

TEST_F(DrawElementsTest, FormControlsArePlacedOnlyWhenAsked) {
    wxButton* button = new wxButton(view, wxID_ANY, "Go", wxPoint(1, 1), wxSize(10, 10));
    // Hidden from the start, so that being shown later can only come from drawing the element.
    button->Hide();
    wxButton* secret = new wxButton(view, wxID_ANY, "secret", wxPoint(1, 1), wxSize(10, 10));
    secret->Hide();
    FormControl form;
    form.kind = FormControlKind::Button;
    form.window = button;
    FormControlElement control(view, 120.7f, 230.2f, 60, 25, &form);
    HiddenControlElement hidden(view, 10, 10, secret);

    // With placement off, drawing must leave the window as it was; the same element is drawn again
    // below with placement on.
    view->placeControls = 0;
    control.Draw(Surface());
    EXPECT_FALSE(button->IsShown());

    view->placeControls = 1;
    view->scrollX = 1;
    view->scrollY = 2;
    control.Draw(Surface());
    hidden.Draw(Surface());
    EXPECT_TRUE(button->IsShown());
    // A scroll step is 50 pixels here: 120.7 - 1 * 50 = 70.7 and 230.2 - 2 * 50 = 130.2, with the
    // fractions cut off rather than rounded.
    EXPECT_EQ(button->GetPosition(), wxPoint(70, 130));
    EXPECT_EQ(button->GetSize(), wxSize(60, 25));
    // A hidden control is neither shown nor moved, even with placement on: it keeps the position
    // it was created with, not the element's 10, 10.
    EXPECT_FALSE(secret->IsShown());
    EXPECT_EQ(secret->GetPosition(), wxPoint(1, 1));
}
}  // namespace
