// Form controls take the room they are drawn in: a table column holds its
// controls, and a push button shows its whole label. Read from the screen.
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/stopwatch.h>

#include <functional>
#include <string>

#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "engine/tables/HtmlTable.h"
#include "tests/engine/FormActions.h"
#include "tests/engine/LoadFixture.h"

namespace {

class FormControlRoom : public LoadFixture {
protected:
    void Load(int w, int h, const std::string& body) {
        MakeView(w, h, false);
        // Read from the screen: in the corner that the windows of
        // tests running beside this one leave free.
        frame->Move(1280 - w, 0);
        Flush();
        std::string page = Page("room.html", "<BODY BGCOLOR=white TEXT=black>" + body);
        ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
        // The window paints what is waiting to be painted, as it does when
        // the event loop next has nothing else to do.
        Flush();
        view->Update();
        Flush();
    }
    // Dark pixels on the screen in a rectangle of the view's client area.
    int DarkPixels(wxRect r) {
        wxPoint at = view->ClientToScreen(r.GetPosition());
        wxBitmap bitmap(r.width, r.height);
        {
            wxScreenDC screen;
            wxMemoryDC memory(bitmap);
            memory.Blit(0, 0, r.width, r.height, &screen, at.x, at.y);
        }
        wxImage image = bitmap.ConvertToImage();
        int dark = 0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                if (image.GetRed(x, y) < 90 && image.GetGreen(x, y) < 90 && image.GetBlue(x, y) < 90) ++dark;
        return dark;
    }
    // Waits, up to a bound, until the rectangle shows something dark.
    bool ShowsDark(wxRect r) {
        wxStopWatch watch;
        while (watch.Time() < 5000) {
            // Above the windows of the tests that share the display.
            frame->Raise();
            view->Update();
            Flush(2);
            if (DarkPixels(r) > 0) return true;
        }
        return false;
    }
    // The first text element, anywhere in the page's tables, that begins
    // with text; its rectangle on the page.
    bool FindText(const char* text, wxRect* found) {
        std::function<bool(PointerList&, float, float)> walk = [&](PointerList& lines, float dx, float dy) {
            for (PointerListNode* l = lines.head; l; l = l->next)
                for (PointerListNode* n = static_cast<PageLine*>(l->data)->elements.head; n; n = n->next) {
                    auto* e = static_cast<PageElement*>(n->data);
                    if (e->IsText() && std::string(static_cast<TextElement*>(e)->text.Text()).rfind(text, 0) == 0) {
                        *found = wxRect((int)(e->x + dx), (int)(e->y + dy), (int)e->width, (int)e->height);
                        return true;
                    }
                    if (e->IsTable()) {
                        HtmlTable* t = static_cast<TableElement*>(e)->table;
                        for (PointerListNode* r = t->rows.head; r; r = r->next)
                            for (PointerListNode* c = static_cast<HtmlTableRow*>(r->data)->cells.head; c; c = c->next)
                                if (walk(static_cast<HtmlTableCell*>(c->data)->lines, dx + e->x, dy + e->y)) return true;
                    }
                }
            return false;
        };
        return walk(*view->lines, 0, 0);
    }
};

TEST_F(FormControlRoom, ControlsInANarrowColumnStayInsideIt) {
    // Text wide enough to squeeze the columns to their minimums.
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
    const struct {
        const char* what;
        const char* controls;
    } cases[] = {
        {"a field and its button", "<INPUT NAME=q SIZE=14><INPUT TYPE=SUBMIT VALUE=Search>"},
        {"a choice and a button", "<SELECT NAME=s><OPTION>Everything<OPTION>Titles</SELECT><INPUT TYPE=SUBMIT VALUE=Go>"},
        {"a file field", "<INPUT TYPE=FILE NAME=f SIZE=8>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load(420, 300,
             std::string("<TABLE><TR><TD VALIGN=TOP><FORM ACTION=s>") + c.controls + "</FORM></TD><TD>Beside " + words +
                 "</TD></TR></TABLE>");
        wxRect beside;
        ASSERT_TRUE(FindText("Beside", &beside));
        int right = 0;
        for (auto& control : view->pageControls) {
            ASSERT_NE(control->window, nullptr);
            wxRect r = control->window->GetRect();
            right = std::max(right, r.GetRight());
            EXPECT_LE(r.GetRight(), beside.x) << "a control reaches into the next column";
        }
        EXPECT_TRUE(ShowsDark(beside)) << "the next column's first word is visible at " << beside.x << "," << beside.y
                                       << " (controls end at " << right << ")";
        delete frame;
        frame = nullptr;
        view = nullptr;
    }
}

TEST_F(FormControlRoom, AButtonShowsItsOneLetterLabel) {
    Load(400, 300, "<FORM ACTION=s><INPUT TYPE=SUBMIT VALUE=X> <INPUT TYPE=BUTTON VALUE=W></FORM>");
    for (FormControlKind kind : {FormControlKind::Submit, FormControlKind::Button}) {
        FormControl* c = formtest::Find(view, kind);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->window, nullptr);
        wxRect r = c->window->GetRect();
        EXPECT_TRUE(ShowsDark(r)) << "the label of the button at " << r.x << "," << r.y << " " << r.width << "x"
                                  << r.height;
    }
}

}  // namespace
