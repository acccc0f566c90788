// Frameset pages in real child views: where the frames go, what they load,
// which frame a link target names, and the bounds on frames that hold
// their own page.
#include <wx/event.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <string>
#include <vector>

#include "engine/frames/FrameTree.h"
#include "engine/links/LinkArea.h"
#include "platform/wx/WxDrawSurface.h"
#include "tests/engine/LoadFixture.h"

namespace {

// The child views in list order. The list is a snapshot: after a page replaces the frames, the
// pointers are usable only until the discarded views are deleted.
std::vector<wxHtml*> Children(wxHtml* v) {
    std::vector<wxHtml*> out;
    for (PointerListNode* n = v->childFrames.head; n; n = n->next) out.push_back(static_cast<wxHtml*>(n->data));
    return out;
}

std::string Text(wxHtml* v) { return v && v->documentText ? v->documentText : "<none>"; }

// Takes the first link whose HREF equals the text as written in the tag, and skips the areas that
// are only names.
LinkArea* LinkTo(wxHtml* v, const char* href) {
    for (PointerListNode* n = v->linkAreas.head; n; n = n->next) {
        LinkArea* a = static_cast<LinkArea*>(n->data);
        if (!a->isName && a->href == href) return a;
    }
    return nullptr;
}

// A left click in the middle of the link, as the toolkit would deliver it.
void Click(wxHtml* v, const char* href) {
    LinkArea* a = LinkTo(v, href);
    // A fatal assertion leaves only this function; the calling test goes on and reports its own
    // failures.
    ASSERT_NE(a, nullptr) << href;
    for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent e(type);
        e.SetPosition(wxPoint((int)(a->x + a->width / 2), (int)(a->y + a->height / 2)));
        e.SetEventObject(v);
        // The event is handled before this call returns, so a test can look at the loaded page
        // right after Click. The view clicked may be replaced by its own link, hence it must
        // outlive the handler.
        v->ProcessWindowEvent(e);
    }
}

}  // namespace

class FrameTags : public LoadFixture {
protected:
    RecordingView* MakeFrameView(int w = 600, int h = 400) {
        MakeView(w, h);
        // Has to be set before a page is loaded, since the frameset tags are acted on while the
        // page is parsed.
        view->framesEnabled = 1;
        return view;
    }
    // Takes a file path and returns the result of LoadURL; the tests expect 1 for a page that
    // loaded.
    int Load(const std::string& path) { return view->LoadURL(URL(path).c_str(), 0, 0, 0); }
};

TEST_F(FrameTags, TwoFramesFollowTheirTargets) {
    MakeFrameView(600, 400);
    Page("left.html",
         "<P><A HREF=\"one.html\" TARGET=\"main\">one</A> <A HREF=\"two.html\" TARGET=\"_top\">two</A>");
    Page("right.html",
         "<FRAMESET ROWS=\"50%,*\"><FRAME SRC=\"inner.html\" NAME=\"inner\"><FRAME SRC=\"other.html\"></FRAMESET>");
    Page("inner.html", "<P><A HREF=\"three.html\" TARGET=\"_parent\">three</A>");
    Page("other.html", "<P>other");
    Page("one.html", "<P>page one");
    Page("two.html", "<P>page two");
    Page("three.html", "<P>page three");
    std::string top = Page("top.html",
                           "<FRAMESET COLS=\"200,*\"><FRAME SRC=\"left.html\" NAME=\"left\" NORESIZE>"
                           "<FRAME SRC=\"right.html\" NAME=\"main\"></FRAMESET>");
    ASSERT_EQ(Load(top), 1);
    std::vector<wxHtml*> frames = Children(view);
    ASSERT_EQ(frames.size(), 2u);
    wxHtml *left = frames[0], *main = frames[1];
    EXPECT_EQ(left->GetPosition(), wxPoint(0, 0));
    // COLS="200,*" in a view 600 wide: 200 for the fixed column, and the star takes the other 400.
    EXPECT_EQ(left->GetSize(), wxSize(200, 400));
    EXPECT_EQ(main->GetPosition(), wxPoint(200, 0));
    EXPECT_EQ(main->GetSize(), wxSize(400, 400));
    EXPECT_EQ(std::string(left->frameName.Text()), "left");
    EXPECT_EQ(Text(left), testsupport::ReadFile(dir + "/left.html"));
    EXPECT_EQ(view->isFramesetPage, 1);
    // The right frame is a frameset of its own, inside its own client area.
    std::vector<wxHtml*> inner = Children(main);
    // The count is asserted before the frames are indexed, here and in the tests below, so a
    // missing frame stops the test instead of reading past the end.
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(Text(inner[0]), "<P><A HREF=\"three.html\" TARGET=\"_parent\">three</A>");
    EXPECT_EQ(Text(inner[1]), "<P>other");
    EXPECT_EQ(TopView(inner[0]), view);
    // Depth counts the steps up to the outermost view: inner to main to view makes 2.
    EXPECT_EQ(FrameDepth(inner[0]), 2);

    // _parent: the inner frame's link replaces the frameset that holds it.
    Click(inner[0], "three.html");
    EXPECT_EQ(Text(main), "<P>page three");
    EXPECT_TRUE(main->childFrames.IsEmpty());
    // The two inner views are set aside, not deleted at once, because the click is still being
    // handled by one of them.
    EXPECT_EQ(view->discardedViews.Count(), 2);
    EXPECT_EQ(Text(view), testsupport::ReadFile(top));
    // Polling lets the pending deletion happen. From here on the pointers in inner must not be
    // used.
    EXPECT_TRUE(testsupport::PollUntil([&] { return view->discardedViews.IsEmpty(); }));
    EXPECT_EQ(view->childFrames.Count(), 2);

    // A named frame.
    Click(left, "one.html");
    EXPECT_EQ(Text(main), "<P>page one");
    EXPECT_EQ(Text(left), testsupport::ReadFile(dir + "/left.html"));
    // The link is resolved against the page that holds it, in the left frame, although the main
    // frame loads it.
    EXPECT_EQ(std::string(main->currentURL.Text()), URL(dir + "/one.html"));

    // _top replaces the whole frameset; the loader deletes the old frames.
    Click(left, "two.html");
    EXPECT_EQ(Text(view), "<P>page two");
    EXPECT_TRUE(view->childFrames.IsEmpty());
    EXPECT_EQ(view->isFramesetPage, 0);
    // The left and main views now wait for deletion, and both pointers are dead once the next poll
    // succeeds.
    EXPECT_EQ(view->discardedViews.Count(), 2);
    EXPECT_TRUE(testsupport::PollUntil([&] { return view->discardedViews.IsEmpty(); }));
    // AsView gives nullptr for a child window that is not a view, so other children of the view do
    // no harm here.
    for (wxWindow* child : view->GetChildren()) EXPECT_EQ(AsView(child), nullptr);
}

TEST_F(FrameTags, TargetsWithoutAFrameLoadInTheOutermostView) {
    MakeFrameView(600, 400);
    Page("a.html", "<P>a");
    Page("b.html", "<P>b");
    std::string top = Page("top.html",
                           "<FRAMESET ROWS=\"50%,50%\"><FRAME SRC=\"a.html\" NAME=\"a\"><FRAME SRC=\"b.html\" "
                           "NAME=\"b\"></FRAMESET>");
    ASSERT_EQ(Load(top), 1);
    std::vector<wxHtml*> f = Children(view);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0]->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(f[0]->GetSize(), wxSize(600, 200));
    EXPECT_EQ(f[1]->GetPosition(), wxPoint(0, 200));
    // The view the link is in, its target and the view that should load it. Names are case
    // sensitive: "B" does not find the frame "b" and goes to the outermost view. That view is its
    // own _parent, and _blank opens no new window.
    struct Case {
        wxHtml* from;
        const char* target;
        wxHtml* to;
    } cases[] = {
        {f[0], "b", f[1]},        {f[0], "a", f[0]},          {f[0], "_self", f[0]},   {f[0], "_parent", view},
        {f[0], "_top", view},     {f[0], "_blank", view},     {f[0], "nobody", view},  {f[0], "B", view},
        {view, "_parent", view},  {view, "a", f[0]},          {view, "_blank", view},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, because ResolveTarget may change the one it is given.
        RefString target = c.target;
        EXPECT_EQ(c.from->ResolveTarget(target), c.to) << c.target;
    }
    // An empty target takes the page's BASE TARGET.
    f[0]->defaultTarget = "b";
    RefString empty;
    // A base that cannot be right, so that the check below shows it was overwritten with the
    // linking page's base.
    f[1]->baseURL = "file:///elsewhere/";
    EXPECT_EQ(f[0]->ResolveTarget(empty), f[1]);
    // The target that was used is written back into the caller's string.
    EXPECT_EQ(std::string(empty.Text()), "b");
    // and the frame it names resolves the link against the linking page
    EXPECT_EQ(f[1]->baseURL, f[0]->baseURL);
    // The search reaches a sibling frame, not just the frames below the view that is asked.
    EXPECT_EQ(f[1]->FindFrame("a"), f[0]);
}

// The SRC differs from the page's own address only by "#again". The fragment must not make it
// count as another page, or the frames would go on nesting.
TEST_F(FrameTags, AFramesetThatHoldsItselfShowsItsPlaceholder) {
    MakeFrameView(400, 300);
    std::string self = Page("self.html", "<FRAMESET COLS=\"*\"><FRAME SRC=\"self.html#again\"></FRAMESET>");
    ASSERT_EQ(Load(self), 1);
    std::vector<wxHtml*> f = Children(view);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]->documentText, nullptr);
    EXPECT_TRUE(f[0]->childFrames.IsEmpty());
    // The frame still records the address, just as the SRC wrote it and not made absolute.
    EXPECT_EQ(std::string(f[0]->currentURL.Text()), "self.html#again");
    // The placeholder text stands at (10, 10) of the frame's picture.
    WxDrawSurface* screen = f[0]->GetScreenSurface();
    ASSERT_NE(screen, nullptr);
    int dark = 0;
    for (int y = 10; y < 30 && y < screen->Height(); ++y)
        for (int x = 10; x < 80 && x < screen->Width(); ++x) {
            // Starts as white, and a pixel that cannot be read is not counted, so only dark pixels
            // really found add to the sum.
            unsigned char r = 255, g = 255, b = 255;
            if (screen->ReadPixel(x, y, &r, &g, &b) && r < 128) ++dark;
        }
    // A handful of dark pixels proves that text was drawn, without tying the test to the shape of
    // a font.
    EXPECT_GT(dark, 5);
}

TEST_F(FrameTags, FramesNestAtMostEightDeep) {
    MakeFrameView(600, 400);
    // Each page holds the next one as its only frame. The chain has to be longer than the limit,
    // so that the limit ends the nesting and not the missing d14.html.
    for (int i = 0; i < 14; ++i)
        Page("d" + std::to_string(i) + ".html",
             "<FRAMESET ROWS=\"*\"><FRAME SRC=\"d" + std::to_string(i + 1) + ".html\"></FRAMESET>");
    ASSERT_EQ(Load(dir + "/d0.html"), 1);
    wxHtml* v = view;
    int depth = 0;
    // Walks down the only child of each view. The outermost view shows d0 at depth 0, so depth n
    // should show page dn.
    while (!v->childFrames.IsEmpty()) {
        v = Children(v)[0];
        ++depth;
    }
    // One view more than the limit is made: it stands in its place but loads nothing, while its
    // parent, at the limit, still has its page.
    EXPECT_EQ(depth, kMaxFrameDepth + 1);
    EXPECT_EQ(v->documentText, nullptr);
    EXPECT_NE(AsView(v->GetParent())->documentText, nullptr);
}

TEST_F(FrameTags, WithoutFramesTheTagsStayRawAndLaterPassesMakeNoFrames) {
    MakeView(400, 300);
    Page("a.html", "<P>a");
    std::string top = Page("top.html", "<FRAMESET COLS=\"*\"><FRAME SRC=\"a.html\"></FRAMESET>");
    ASSERT_EQ(Load(top), 1);
    EXPECT_TRUE(view->childFrames.IsEmpty());
    EXPECT_EQ(view->isFramesetPage, 0);

    view->framesEnabled = 1;
    // The page is loaded again because the flag does not change a page that is already parsed.
    ASSERT_EQ(Load(top), 1);
    ASSERT_EQ(view->childFrames.Count(), 1);
    wxHtml* frame = Children(view)[0];
    // A print pass keeps the tags but makes and loads nothing.
    FixedMetricSurface printer(400, 300, 24, true);
    view->ParseHtml(&printer);
    ASSERT_EQ(view->childFrames.Count(), 1);
    // Same address: the frame was neither replaced nor made a second time by the print pass.
    EXPECT_EQ(Children(view)[0], frame);
    EXPECT_EQ(Text(frame), "<P>a");
}

namespace {
// Its frames ask for a stop as soon as their page is shown.
class StoppingView : public RecordingView {
public:
    StoppingView(wxWindow* parent, int w, int h) : RecordingView(parent, w, h) {}
    // A frame that stops the loading from inside its own notice that the page is there, while the
    // frameset may still have frames to load.
    class StoppingFrame : public wxHtml {
    public:
        StoppingFrame(wxWindow* parent, int x, int y, int w, int h, long style) : wxHtml(parent, x, y, w, h, style) {}
        void OnPageLoaded(const RefString&) override { StopLoading(); }
    };
    // The view makes its frames through this virtual call, which lets the test put in its own
    // class. The new window is owned by its parent, this view.
    wxHtml* CreateView(int x, int y, int w, int h, long style) override {
        return new StoppingFrame(this, x, y, w, h, style);
    }
};
}  // namespace

TEST_F(FrameTags, AStopLeavesTheRemainingFramesUnloaded) {
    // Set up by hand, as the fixture's helper makes a plain recording view and not one with
    // stopping frames.
    frame = new wxFrame(nullptr, wxID_ANY, "load", wxPoint(0, 0), wxDefaultSize);
    frame->SetClientSize(400, 300);
    StoppingView* v = new StoppingView(frame, 400, 300);
    v->SetSize(0, 0, 400, 300);
    v->SetDrawSurface(std::make_unique<FixedMetricSurface>(400, 300, 24));
    v->framesEnabled = 1;
    Page("a.html", "<P>a");
    Page("b.html", "<P>b");
    std::string top = Page("top.html",
                           "<FRAMESET COLS=\"50%,50%\"><FRAME SRC=\"a.html\"><FRAME SRC=\"b.html\"></FRAMESET>");
    v->LoadURL(URL(top).c_str(), 0, 0, 0);
    std::vector<wxHtml*> f = Children(v);
    // Both frames exist, although the stop came after the first page: it ends the loading and does
    // not take away the second view.
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(Text(f[0]), "<P>a");
    EXPECT_EQ(f[1]->documentText, nullptr);
    // The flag is not part of the view and outlives it, so it is cleared to keep this stop from
    // reaching later tests.
    ViewAbortFlag = 0;
}
