// Form controls in sight after a page is shown: also those inside a table
// that ends below the window, which the parse draws only at its end.
#include <string>

#include "tests/engine/FormActions.h"
#include "tests/engine/LoadFixture.h"

namespace {

class FormPlacement : public LoadFixture {};

TEST_F(FormPlacement, AFieldAtTheTopOfATallTableShowsWithoutScrolling) {
    const struct {
        const char* what;
        std::string body;
    } pages[] = {
        {"a cell taller than the window",
         "<TABLE><TR><TD><FORM ACTION=s><INPUT NAME=q><INPUT TYPE=SUBMIT VALUE=Go></FORM>" +
             [] {
                 std::string lines;
                 for (int i = 0; i < 60; ++i) lines += "line " + std::to_string(i) + "<BR>";
                 return lines;
             }() +
             "</TD><TD>beside</TD></TR></TABLE>"},
        {"a short table", "<TABLE><TR><TD><FORM ACTION=s><INPUT NAME=q><INPUT TYPE=SUBMIT VALUE=Go></FORM></TD></TR></TABLE>"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.what);
        MakeView(400, 300, false);
        testsupport::FlushEvents();
        std::string page = Page("form.html", "<BODY BGCOLOR=white TEXT=black>" + p.body);
        ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
        // The window paints what is waiting to be painted, as it does when
        // the event loop next has nothing else to do.
        testsupport::FlushEvents();
        view->Update();
        testsupport::FlushEvents();
        for (FormControlKind kind : {FormControlKind::Text, FormControlKind::Submit}) {
            FormControl* c = formtest::Find(view, kind);
            ASSERT_NE(c, nullptr);
            ASSERT_NE(c->window, nullptr);
            EXPECT_TRUE(c->window->IsShown());
            wxPoint at = c->window->GetPosition();
            EXPECT_GE(at.x, 0);
            EXPECT_GE(at.y, 0);
            EXPECT_LT(at.y, 100);
        }
        delete frame;
        frame = nullptr;
        view = nullptr;
    }
}

}  // namespace
