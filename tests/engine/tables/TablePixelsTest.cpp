// Tables as drawn: the text of one column stays clear of the next column's.
#include <wx/image.h>

#include <algorithm>

#include "tests/engine/LoadFixture.h"
#include "tests/support/WindowPixels.h"

namespace {

class TablePixels : public LoadFixture {
protected:
    struct Span {
        int left = 1 << 30, right = -1;
    };
    // The columns of the window that hold pixels of mostly red, resp. mostly
    // blue, text.
    void Spans(Span* red, Span* blue) {
        wxImage image = testsupport::WindowPixels(view);
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
                Span* s = r > 150 && g < 110 && b < 110 ? red : b > 150 && r < 110 && g < 110 ? blue : nullptr;
                if (!s) continue;
                s->left = std::min(s->left, x);
                s->right = std::max(s->right, x);
            }
    }
};

TEST_F(TablePixels, ANestedTableSqueezedBelowItsWidestWordsDoesNotRunIntoTheNextColumn) {
    // A narrow menu column of nested tables beside a long paragraph: the
    // menu needs the width of its widest word, whatever the WIDTH asks.
    const char* pages[] = {
        "<TABLE WIDTH=300><TR><TD VALIGN=TOP WIDTH=40><TABLE WIDTH=100%><TR><TD>"
        "<FONT COLOR=red>Documentation and more words</FONT></TD></TR></TABLE></TD>"
        "<TD VALIGN=TOP><FONT COLOR=blue>Text of the page that is long enough to want far more room than the "
        "table has, so that it wraps</FONT></TD></TR></TABLE>",
        // The same with the menu two tables deep and a sibling after it.
        "<TABLE WIDTH=100%><TR><TD VALIGN=TOP WIDTH=60><TABLE WIDTH=100% CELLPADDING=3><TR><TD>"
        "<TABLE WIDTH=100%><TR><TD><FONT COLOR=red>Documentation and Introduction</FONT></TD></TR></TABLE>"
        "<TABLE WIDTH=100%><TR><TD><FONT COLOR=red>Functions</FONT></TD></TR></TABLE>"
        "</TD></TR></TABLE></TD><TD VALIGN=TOP><FONT COLOR=blue>Text of the page that is long enough to want "
        "far more room than the table has, so that it wraps</FONT></TD></TR></TABLE>",
    };
    for (const char* body : pages) {
        SCOPED_TRACE(body);
        MakeView(400, 300, false);
        testsupport::FlushEvents();
        std::string page = Page("menu.html", std::string("<BODY BGCOLOR=white TEXT=black>") + body);
        ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "first drawing" : "repaint");
            if (pass == 1) {
                view->Refresh();
                testsupport::FlushEvents();
            }
            Span red, blue;
            Spans(&red, &blue);
            ASSERT_GE(red.right, 0);
            ASSERT_GE(blue.right, 0);
            EXPECT_LT(red.right, blue.left);
        }
        delete frame;
        frame = nullptr;
        view = nullptr;
    }
}

}  // namespace
