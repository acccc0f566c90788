/*
 * Checks where IMG tags are placed, which attributes their elements keep, when a picture is queued
 * for loading and what text stands in when images are switched off. Placement is judged by
 * comparing the snapshots taken at the PROBE tags around an image, while attributes and texts are
 * read from the finished page elements. Modes such as imagesEnabled, projectMode and analysisMode
 * are set between making the view and calling Layout, because the IMG handling depends on them
 * during the parse.
 */
#include <algorithm>
#include <string>

#include "engine/links/LinkArea.h"
#include "tests/engine/ImageTagFixture.h"

namespace {

class ImageTagTest : public SnapshotFixture {
protected:
    // Returns the images in page order. The IsImage test is what makes the static_cast valid.
    std::vector<ImageElement*> Images() const {
        std::vector<ImageElement*> out;
        for (PageElement* e : Elements())
            if (e->IsImage()) out.push_back(static_cast<ImageElement*>(e));
        return out;
    }
};

TEST_F(ImageTagTest, PlacementTable) {
    // Every image is 40 x 30 with both sizes given, so nothing is fetched.
    // Values are taken right after the tag, before the line is placed.
    struct Case {
        const char* align;
        bool floatLeft, floatRight;
        // The -1 for ALIGN=LEFT is never compared: there the cursor is checked against the moved
        // left margin.
        float afterDx;  // cursor x after the tag, relative to the start
        // BOTTOM lowers the cursor until the foot of a 15 high text meets the foot of the image,
        // 30 - 15 = 15. MIDDLE lines up the two centres, 15 - 7.5 = 7.5.
        float afterDy;  // cursor y after the tag, relative to the start
    } cases[] = {
        {"", false, false, 40, 0},
        {"ALIGN=TOP", false, false, 40, 0},
        {"ALIGN=BOTTOM", false, false, 40, 30 - 15},
        {"ALIGN=MIDDLE", false, false, 40, 15 - 7.5f},
        {"ALIGN=LEFT", true, false, -1, 0},
        {"ALIGN=RIGHT", false, true, 0, 0},
        {"ALIGN=nonsense", false, false, 40, 0},
    };
    for (const Case& c : cases) {
        DestroyView();
        MakeSnapshotView();
        std::string html = std::string("ab<PROBE0><IMG SRC=\"pic.gif\" WIDTH=40 HEIGHT=30 ") + c.align + "><PROBE1>";
        Layout(html);
        const auto& start = Shot(0);
        const auto& after = Shot(1);
        ASSERT_TRUE(after.haveElement);
        EXPECT_EQ(after.ew, 40) << c.align;
        EXPECT_EQ(after.eh, 30) << c.align;
        // The image itself starts at the cursor's height for every alignment; the alignment moves
        // the cursor that follows it.
        EXPECT_FLOAT_EQ(after.ey, start.y) << c.align;
        if (c.floatRight) {
            // A right float takes its width off the right margin and stands at the new margin, so
            // the text cursor does not move.
            EXPECT_FLOAT_EQ(after.rightMargin, start.rightMargin - 40) << c.align;
            EXPECT_FLOAT_EQ(after.ex, start.rightMargin - 40) << c.align;
            EXPECT_FLOAT_EQ(after.x, start.x) << c.align;
            EXPECT_FLOAT_EQ(view->rightFloatBottom, start.y + 30) << c.align;
        } else if (c.floatLeft) {
            EXPECT_FLOAT_EQ(after.ex, start.x) << c.align;
            // The new margin is counted from the cursor, since "ab" already stands on the line.
            // With a base margin of 4 and the cursor at 16, it becomes 4 + 16 + 40 = 60.
            EXPECT_FLOAT_EQ(after.leftMargin, view->baseLeftMargin + start.x + 40) << c.align;
            EXPECT_FLOAT_EQ(after.x, after.leftMargin) << c.align;
            EXPECT_FLOAT_EQ(view->leftFloatBottom, start.y + 30) << c.align;
        } else {
            EXPECT_FLOAT_EQ(after.ex, start.x) << c.align;
            EXPECT_FLOAT_EQ(after.x, start.x + c.afterDx) << c.align;
            // An image that does not float sets leftFloatBottom too, although leftFloat stays 0.
            // The field alone therefore does not tell that a float is open.
            EXPECT_FLOAT_EQ(view->leftFloatBottom, start.y + 30) << c.align;
        }
        EXPECT_FLOAT_EQ(after.y, start.y + c.afterDy) << c.align;
        EXPECT_EQ(view->leftFloat, c.floatLeft ? 1 : 0) << c.align;
        EXPECT_EQ(view->rightFloat, c.floatRight ? 1 : 0) << c.align;
        auto images = Images();
        ASSERT_EQ(images.size(), 1u) << c.align;
        EXPECT_EQ(images[0]->src, "pic.gif");
        EXPECT_EQ(images[0]->altText, "pic.gif") << "empty ALT becomes SRC";
        // A missing or unknown ALIGN is stored as kAlignTop.
        EXPECT_EQ(images[0]->align, c.floatLeft ? kAlignLeft : c.floatRight ? kAlignRight
                                    : std::string(c.align) == "ALIGN=BOTTOM" ? kAlignBottom
                                    : std::string(c.align) == "ALIGN=MIDDLE" ? kAlignMiddle : kAlignTop) << c.align;
    }
}

TEST_F(ImageTagTest, AnEarlierRightFloatPlacesLaterImagesAtTheMargin) {
    MakeSnapshotView();
    Layout("<IMG SRC=a.gif WIDTH=40 HEIGHT=30 ALIGN=RIGHT><PROBE0><IMG SRC=b.gif WIDTH=20 HEIGHT=10><PROBE1>");
    // The second image has no ALIGN, yet it is treated like the float before it: it takes its 20
    // off the right margin and stands there.
    EXPECT_FLOAT_EQ(Shot(1).rightMargin, Shot(0).rightMargin - 20);
    EXPECT_FLOAT_EQ(Shot(1).ex, Shot(1).rightMargin);
}

TEST_F(ImageTagTest, AttributesAreKept) {
    Layout("<IMG SRC=a.gif DYNSRC=v.avi USEMAP=\"#m\" ISMAP ALT=\"the alt\" LOOP=INFINITE BORDER=2 WIDTH=5 HEIGHT=6>"
           "<IMG SRC=b.gif LOOP=3 WIDTH=1 HEIGHT=1 TEXT=ignored>");
    auto images = Images();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->dynSrc, "v.avi");
    EXPECT_EQ(images[0]->useMap, "#m");
    EXPECT_EQ(images[0]->isMap, 1);
    EXPECT_EQ(images[0]->altText, "the alt");
    // INFINITE is stored as -1, apart from the counts that a page can give.
    EXPECT_EQ(images[0]->loop, -1);
    EXPECT_EQ(images[0]->border, 2);
    EXPECT_EQ(images[1]->loop, 3);
    EXPECT_EQ(images[1]->isMap, 0);
    // -1 marks a BORDER that was not given, which keeps it distinct from BORDER=0.
    EXPECT_EQ(images[1]->border, -1);
}

TEST_F(ImageTagTest, TooWideStartsTheNextLine) {
    MakeSnapshotView();
    Layout("abc<PROBE0><IMG SRC=x.gif WIDTH=2000 HEIGHT=10><PROBE1>");
    // The text must have moved the cursor first, because an image already at the start of its line
    // stays there however wide it is.
    EXPECT_GT(Shot(0).x, Shot(0).leftMargin);
    EXPECT_FLOAT_EQ(Shot(1).ex, Shot(0).leftMargin);
    EXPECT_FLOAT_EQ(Shot(1).ey, Shot(0).y + 15);  // below the text's line
    // Already at the start of its line, it stays there and runs past the
    // margin, as a word too long for any line does.
    DestroyView();
    MakeSnapshotView();
    Layout("<PROBE0><IMG SRC=x.gif WIDTH=2000 HEIGHT=10><PROBE1>");
    EXPECT_FLOAT_EQ(Shot(1).ex, Shot(0).x);
    EXPECT_FLOAT_EQ(Shot(1).ey, Shot(0).y);
    EXPECT_FLOAT_EQ(Shot(1).x, Shot(0).x + 2000);
}

TEST_F(ImageTagTest, ABlockAfterAnImageTheLayoutHasPassedStaysBelowWhatCameBetween) {
    // The list items after the image move on without heeding it; the block
    // that follows them goes below them, not back up to the image's bottom.
    const std::string list = "<UL><LI><IMG SRC=x.gif WIDTH=10 HEIGHT=40><LI>a<LI>b<LI>c<LI>d<LI>e</UL>";
    // The five lettered items need 5 x 15 = 75 in height, more than the image's 40, so the layout
    // is past the image when the block starts. The last case checks that an empty block does not
    // move back up either.
    for (const char* block : {"<P>after", "<DIV>after", "<H2>after</H2>", "<HR>after", "<DIV></DIV>after"}) {
        DestroyView();
        Layout(list + block);
        // Starting at -1 makes the comparison fail if the text "after" is never found.
        float bottom = 0, after = -1;
        for (TextElement* t : TextElements()) {
            if (std::string(t->text.Text()).find("after") != std::string::npos) after = t->y;
            else if (t->text.Text()[0] == 'e') bottom = t->y + t->height;
        }
        EXPECT_GE(after, bottom) << block;
    }
}

TEST_F(ImageTagTest, HugeSizesStayInTheLayout) {
    Layout("<IMG SRC=x.gif WIDTH=2000000000 HEIGHT=2000000000>after");
    auto images = Images();
    ASSERT_EQ(images.size(), 1u);
    // The size reaches the element unclamped. A float holds 2000000000 exactly, as it is 1953125 x
    // 1024.
    EXPECT_FLOAT_EQ(images[0]->width, 2000000000.0f);
    EXPECT_EQ(view->imageQueue.Count(), 1);  // queued by its first drawing
}

TEST_F(ImageTagTest, DisabledImagesShowTheirAltText) {
    struct Case {
        const char* html;
        // Text elements are parted by bars. The ALT text, or SRC without one, joins the word that
        // follows it, as "bc" shows.
        const char* texts;
    } cases[] = {
        {"<IMG SRC=pic.gif ALT=Picture> here", "Picture here"},
        {"<IMG SRC=pic.gif>!", "pic.gif!"},
        {"a <IMG SRC=p.gif ALT=b>c", "a |bc"},
    };
    for (const Case& c : cases) {
        DestroyView();
        MakeProbeView();
        view->imagesEnabled = 0;
        Layout(c.html);
        EXPECT_EQ(Texts(), c.texts) << c.html;
        auto elements = Elements();
        EXPECT_TRUE(std::none_of(elements.begin(), elements.end(), [](PageElement* e) { return e->IsImage(); }));
        EXPECT_EQ(view->imageQueue.Count(), 0);
    }
}

// The wrap test moves back over what does not fit; bytes the IMG handler
// wrote (the ALT text of a disabled image) cannot be read again and are
// carried to the next line, every one of them.
TEST_F(ImageTagTest, AltTextThatDoesNotFitGoesWholeToTheNextLines) {
    struct Case {
        const char* html;
        const char* letters;  // every text element joined, blanks left out
    } cases[] = {
        {"aaaa bbbb cccc<IMG SRC=p.gif ALT=ALTERNATIVETEXTLONG>tail", "aaaabbbbccccALTERNATIVETEXTLONGtail"},
        {"aaaa bbbb cccc <IMG SRC=p.gif ALT=ALTERNATIVETEXTLONG>tail", "aaaabbbbccccALTERNATIVETEXTLONGtail"},
        {"aaaa bbbb cc<IMG SRC=p.gif ALT=\"one two three four\"> five six", "aaaabbbbcconetwothreefourfivesix"},
        {"<IMG SRC=p.gif ALT=\"a long alternative text with blanks\"> end", "alongalternativetextwithblanksend"},
    };
    for (const Case& c : cases) {
        DestroyView();
        // The narrow page forces wrapping. At 6 to a letter, the 19 letters of the longest word
        // need 114, more than any line of a page 100 wide can hold.
        MakeProbeView(100, 300);
        view->imagesEnabled = 0;
        Layout(c.html, 100, 300);
        std::string letters;
        // Blanks are left out because a line break may swallow them; each letter still has to
        // appear once and in order.
        for (TextElement* t : TextElements())
            for (const char* p = t->text.Text(); *p; ++p)
                if (*p != ' ') letters += *p;
        EXPECT_EQ(letters, c.letters) << c.html;
        EXPECT_GT(Lines().size(), 1u) << c.html;
    }
}

TEST_F(ImageTagTest, LongAltTextIsCutToTheWordBuffer) {
    MakeProbeView();
    view->imagesEnabled = 0;
    std::string alt(5000, 'w');
    Layout("xy<IMG SRC=p.gif ALT=\"" + alt + "\">z");
    size_t total = 0;
    for (TextElement* t : TextElements()) total += (size_t)t->text.Length();
    // The bounds are loose on purpose: they show that a good part of the text survives and that it
    // was cut, without fixing the buffer's size.
    EXPECT_GT(total, 1000u);
    EXPECT_LT(total, 5000u);
}

TEST_F(ImageTagTest, ProjectModeRegistersTheSourceFirst) {
    MakeProbeView();
    view->projectMode = 1;
    view->analysisMode = 1;
    Layout("<A HREF=x.html>x</A><IMG SRC=pic.gif WIDTH=2 HEIGHT=2>");
    // The image's source is expected at the head of the list although the link comes earlier in
    // the page, so it was put in front and not appended.
    ASSERT_GE(view->linkAreas.Count(), 2);
    LinkArea* first = static_cast<LinkArea*>(view->linkAreas.head->data);
    EXPECT_EQ(first->href, "pic.gif");
    EXPECT_EQ(first->target, "_self");
    EXPECT_EQ(view->imageQueue.Count(), 0) << "no loads in analysis mode";
}

}  // namespace
