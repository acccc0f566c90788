// A project compiled from the toolbar, as the user runs it: the error that
// ends the run names its own reason, not what the window's drawing left
// behind in the C library's error number meanwhile.
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include "tests/app/AppFixture.h"

class ProjectErrors : public AppFixture {
protected:
    std::string Compile(const std::string& project) {
        Page("a.html", "<B>a</B> page");
        Page("p.wsml", project);
        BrowserFrame* f = StartBrowser({dir + "/p.wsml"});
        testsupport::FlushEvents();
        if (wxTextCtrl* w = OutputWindow.get()) w->Clear();
        f->CompileButtonProc();
        wxTextCtrl* w = OutputWindow.get();
        std::string text = w ? w->GetValue().ToStdString() : std::string();
        f->CompileButtonProc();
        return text;
    }
};

TEST_F(ProjectErrors, EachErrorNamesItsReason) {
    const struct {
        const char* name;
        std::string pages, error;
    } cases[] = {
        {"a missing source", "<PAGE HREF=a.html SRC=none.html>",
         "***ERROR*** Could not open input: No such file or directory\n"},
        {"a page that climbs out of the target", "<PAGE HREF=../../a.html SRC=a.html>",
         "***ERROR*** Could not create output: \nOperation not permitted\n"},
        {"a missing object", "<OBJECT HREF=none.gif>", "***ERROR*** Could not open input: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        std::string o = Compile("<WSML TARGET=\"" + dir + "/out\"><PROJECT>" + c.pages + "</PROJECT></WSML>");
        EXPECT_NE(o.find(c.error), std::string::npos) << c.name << "\n" << o;
        TearDown();
        SetUp();
    }
}
