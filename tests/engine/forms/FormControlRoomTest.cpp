// Form controls take the room they are drawn in: a table column holds its
// controls' windows, and the toolkit need not squeeze a push button's label.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "engine/tables/HtmlTable.h"
#include "tests/engine/FormActions.h"
#include "tests/engine/LoadFixture.h"
#include "tests/support/EventLoop.h"

namespace {

class FormControlRoom : public LoadFixture {
protected:
    void Load(int w, int h, const std::string& body) {
        MakeView(w, h, false);
        testsupport::FlushEvents();
        std::string page = Page("room.html", "<BODY BGCOLOR=white TEXT=black>" + body);
        ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
        // The window paints what is waiting to be painted, as it does when
        // the event loop next has nothing else to do.
        testsupport::FlushEvents();
        view->Update();
        testsupport::FlushEvents();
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
        for (auto& control : view->pageControls) {
            ASSERT_NE(control->window, nullptr);
            ASSERT_TRUE(control->window->IsShown());
            wxRect r = control->window->GetRect();
            EXPECT_LE(r.GetRight(), beside.x) << "a control reaches into the next column";
        }
        delete frame;
        frame = nullptr;
        view = nullptr;
    }
}

// The toolkit warns when it has to squeeze a button's label into less room
// than the label needs, and then draws the button blank.
TEST_F(FormControlRoom, AButtonShowsItsOneLetterLabel) {
    std::string errors = dir + "/errors.txt";
    fflush(stderr);
    int saved = dup(2);
    int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    dup2(file, 2);
    close(file);
    Load(400, 300, "<FORM ACTION=s><INPUT TYPE=SUBMIT VALUE=X> <INPUT TYPE=BUTTON VALUE=W></FORM>");
    bool shown = true;
    for (FormControlKind kind : {FormControlKind::Submit, FormControlKind::Button}) {
        FormControl* c = formtest::Find(view, kind);
        shown = shown && c && c->window && c->window->IsShown();
    }
    // The toolkit sizes shown buttons when it next draws the window.
    view->Update();
    testsupport::FlushEvents();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    ASSERT_TRUE(shown);
    std::ifstream in(errors);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("Negative content width"), std::string::npos) << text;
}

}  // namespace
