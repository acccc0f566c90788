// The popup menu's commands, the status line and the caches that the last
// view empties.
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "engine/cache/DocumentCache.h"
#include "engine/links/LinkArea.h"
#include "tests/engine/ViewFixture.h"

namespace {
// HoverLink, PopupView, the clipboard and the caches are shared beyond a single view, so the tests
// set them explicitly and clear what would otherwise point to something gone.
class ViewServicesTest : public ViewFixture {};

TEST_F(ViewServicesTest, StatusTextGoesToTheFrameAroundTheOutermostView) {
    wxHtml* v = MakeView();
    // Two fields, numbered 0 and 1, which makes field 5 below one that does not exist.
    frame->CreateStatusBar(2);
    wxHtml* inner = v->CreateView(0, 0, 100, 100, 0);
    wxHtml* innermost = inner->CreateView(0, 0, 50, 50, 0);
    // The text climbs from the innermost view through both outer ones to the frame. Its Latin-1
    // byte e9 has to arrive as the same letter, which is c3 a9 in UTF-8.
    innermost->SetStatusText("Loading caf\xe9", 1);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), wxString::FromUTF8("Loading caf\xc3\xa9"));
    v->SetStatusText("zero", 0);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "zero");
    v->SetStatusText("no such field", 5);  // ignored
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), wxString::FromUTF8("Loading caf\xc3\xa9"));
}

TEST_F(ViewServicesTest, StatusTextWithoutAFrameDoesNothing) {
    wxHtml* v = MakeView();
    v->SetStatusText("no status bar", 0);  // the frame has none
    wxFrame* other = new wxFrame(nullptr, wxID_ANY, "x");
    wxPanel* panel = new wxPanel(other);
    // The view sits in a panel, so its direct parent is not a frame.
    wxHtml* loose = new wxHtml(panel, 0, 0, 10, 10);
    loose->SetStatusText("nothing", 0);
    // No status line is made for the text, and no title changes.
    EXPECT_EQ(frame->GetStatusBar(), nullptr);
    EXPECT_EQ(other->GetStatusBar(), nullptr);
    EXPECT_EQ(other->GetTitle(), "x");
    // Deleting the frame also deletes the panel and the view inside it.
    delete other;
}

TEST_F(ViewServicesTest, PopupCopiesTheHoveredLink) {
    // The clipboard is the display's: another test could copy over it.
    testsupport::SharedDisplayLock display;
    ASSERT_TRUE(display.Held()) << "another test kept the display";
    MakeView();
    LinkArea area;
    area.href = "http://example.invalid/caf\xe9.html";
    // Command id 100 is the one that copies the link.
    wxCommandEvent copy(wxEVT_MENU, 100);

    if (!wxTheClipboard->Open()) GTEST_SKIP() << "no clipboard";
    // The clipboard takes ownership of the data object. The text "before" is a marker that shows
    // whether a later command wrote anything.
    wxTheClipboard->SetData(new wxTextDataObject("before"));
    wxTheClipboard->Close();

    HoverLink = nullptr;
    PopupMenuCallback(*view->popupMenu, copy);  // nothing under the pointer
    // Closes the clipboard again after reading, so that the next command can open it. On failure
    // it returns an empty string, which matches neither expected text.
    auto clipboardText = [] {
        wxTextDataObject data;
        wxString text;
        if (wxTheClipboard->Open()) {
            if (wxTheClipboard->GetData(data)) text = data.GetText();
            wxTheClipboard->Close();
        }
        return text;
    };
    EXPECT_EQ(clipboardText(), "before");

    HoverLink = &area;
    PopupMenuCallback(*view->popupMenu, copy);
    EXPECT_EQ(clipboardText(), wxString::FromUTF8("http://example.invalid/caf\xc3\xa9.html"));
    // The area is a local variable, so the global pointer to it is cleared before the test ends.
    HoverLink = nullptr;
}

TEST_F(ViewServicesTest, PopupBackWithoutAViewAndOtherCommands) {
    MakeView();
    // Without a view both commands must simply return; 104 goes back and 105 is the other command
    // tried.
    PopupView = nullptr;
    wxCommandEvent back(wxEVT_MENU, 104), edit(wxEVT_MENU, 105);
    PopupMenuCallback(*view->popupMenu, back);
    PopupMenuCallback(*view->popupMenu, edit);
    PopupView = view;
    PopupMenuCallback(*view->popupMenu, back);  // an empty history: nothing to go back to
    DestroyView();
    // Nobody resets PopupView here: it reads null by itself once its view is destroyed.
    EXPECT_EQ(PopupView.get(), nullptr);  // a closed view is never used
}

TEST_F(ViewServicesTest, PopupBackInFrameGoesBackInThatView) {
    wxHtml* v = MakeView();
    std::string dir = testsupport::MakeTempDir("popup");
    std::string first = testsupport::WritePage(dir, "first.html", "<P>first");
    std::string second = testsupport::WritePage(dir, "second.html", "<P>second");
    ASSERT_EQ(v->LoadURL(testsupport::FileURL(first).c_str(), 0, 0, 0), 1);
    ASSERT_EQ(v->LoadURL(testsupport::FileURL(second).c_str(), 0, 0, 0), 1);
    PopupView = v;
    wxCommandEvent back(wxEVT_MENU, 104);
    PopupMenuCallback(*v->popupMenu, back);
    // The step back need not be finished when the callback returns, so pending events run before
    // the page is checked.
    testsupport::FlushEvents();
    EXPECT_EQ(std::string(v->currentURL.Text()), testsupport::FileURL(first));
    EXPECT_STREQ(v->documentText, "<P>first");
}

TEST_F(ViewServicesTest, TheLastViewEmptiesTheCaches) {
    wxHtml* v = MakeView();
    wxHtml* other = MakeAnotherView();
    v->AddToCache("file:///tmp/a.html", "", "", "", 0, "", 0);
    ImageCache.Append(new ImageCacheEntry{"x.gif", nullptr, 1, 1});
    ASSERT_EQ(SharedDocumentCache().Count(), 1);

    // Closes the second view along with its parent. One view is left, so both caches must keep
    // their entry.
    delete other->GetParent();
    // The list still held a pointer to the view just deleted.
    others.clear();
    EXPECT_EQ(SharedDocumentCache().Count(), 1);
    EXPECT_EQ(ImageCache.Count(), 1);

    // With the last view gone, both caches must be empty.
    DestroyView();
    EXPECT_EQ(SharedDocumentCache().Count(), 0);
    EXPECT_EQ(ImageCache.Count(), 0);
}
}  // namespace
