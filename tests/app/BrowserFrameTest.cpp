#include <dlfcn.h>
#include <wx/button.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <wx/dcps.h>
#include <wx/print.h>
#include <wx/prntbase.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "app/FrameView.h"
#include "engine/layout/PageLine.h"
#include "engine/links/LinkArea.h"
#include "tests/app/AppFixture.h"
#include "tests/support/WindowPixels.h"

class Frame : public AppFixture {
protected:
    static std::vector<std::string> MenuItems(wxMenu* menu) {
        std::vector<std::string> items;
        for (wxMenuItem* item : menu->GetMenuItems())
            items.push_back(item->IsSeparator() ? std::string("-")
                                                : std::to_string(item->GetId()) + " " +
                                                      item->GetItemLabel().ToStdString());
        return items;
    }
    static std::vector<std::string> Buttons(BrowserFrame* f) {
        std::vector<std::string> labels;
        for (wxWindow* w : f->toolbarPanel->GetChildren())
            if (wxButton* b = dynamic_cast<wxButton*>(w)) labels.push_back(b->GetLabel().ToStdString());
        return labels;
    }
};

TEST_F(Frame, StartsFromAnEmptyProfile) {
    BrowserFrame* f = StartBrowser({});
    testsupport::FlushEvents();
    wxPoint p = f->GetPosition();
    wxSize s = f->GetSize();
    EXPECT_EQ(p, wxPoint(100, 100));
    EXPECT_EQ(s, wxSize(600, 500));
    EXPECT_EQ(f->GetTitle(), "Tarpa/2.17");
    EXPECT_EQ(FirstBrowserFrame, f);
    EXPECT_EQ(OpenFrameCount, 1);
    EXPECT_TRUE(f->view->currentURL.IsEmpty());
    EXPECT_FALSE(f->throbber.IsRunning());
    EXPECT_FALSE(f->stopButton->IsEnabled());
    EXPECT_FALSE(f->compileButton->IsEnabled());
    EXPECT_EQ(f->view->framesEnabled, 1);
    EXPECT_EQ(Profile("N0"), "12");  // the first view wrote its defaults
    EXPECT_EQ(TransferSettings().acceptCookies, 1);
    delete f;
    EXPECT_EQ(OpenFrameCount, 0);
    EXPECT_EQ(Profile("Left"), "100");
    EXPECT_EQ(Profile("Top"), "100");
    EXPECT_EQ(Profile("Width"), "600");
    EXPECT_EQ(Profile("Height"), "500");
}

TEST_F(Frame, GeometryComesFromTheProfileAndAPageFromTheArgument) {
    ProfileWriteInt("TARPA", "Left", 30);
    ProfileWriteInt("TARPA", "Top", 40);
    ProfileWriteInt("TARPA", "Width", 700);
    ProfileWriteInt("TARPA", "Height", 450);
    std::string page = Page("first.html", "<TITLE>First</TITLE><P>first page");
    ProfileWriteString("TARPA", "Home", URL(Page("home.html", "<P>home")).c_str());
    BrowserFrame* f = StartBrowser({page});
    testsupport::FlushEvents();
    EXPECT_EQ(f->GetPosition(), wxPoint(30, 40));
    EXPECT_EQ(f->GetSize(), wxSize(700, 450));
    EXPECT_EQ(std::string(f->view->currentURL.Text()), URL(page));
    EXPECT_EQ(f->urlText->GetValue().ToStdString(), URL(page));
    EXPECT_FALSE(f->stopButton->IsEnabled());
    EXPECT_FALSE(f->throbber.IsRunning());
    delete f;
    // Two arguments count as none: Home is loaded.
    f = StartBrowser({"a", "b"});
    EXPECT_EQ(std::string(f->view->currentURL.Text()), URL(dir + "/home.html"));
}

TEST_F(Frame, ASizeEventLaysThePageOutAgainOnlyWhenTheSizeChanged) {
    std::string page = Page("sized.html", "<P>laid out for a width");
    BrowserFrame* f = StartBrowser({page});
    testsupport::FlushEvents();
    auto sendSize = [f] {
        wxSizeEvent size(f->GetSize(), f->GetId());
        size.SetEventObject(f);
        f->ProcessWindowEvent(size);
        testsupport::FlushEvents();
    };
    int generation = f->view->pageGeneration;
    // A child window closing inside the view sends this: the same size.
    for (int i = 0; i < 5; ++i) sendSize();
    EXPECT_EQ(f->view->pageGeneration, generation);
    f->SetSize(wxSize(f->GetSize().GetWidth() + 40, f->GetSize().GetHeight()));
    sendSize();
    EXPECT_GT(f->view->pageGeneration, generation);
    EXPECT_STREQ(f->view->documentText, "<P>laid out for a width");
}

TEST_F(Frame, MenusToolbarAndStatusLinePerProgram) {
    struct Case {
        const Deliverable* program;
        std::vector<std::string> file, viewTail, buttons;
        int fields;
    } cases[] = {
        {&kTarpa32,
         {"14 &New browser", "-", "3 Open &URL...", "2 &Open file...", "9 Save file &as...",
          "25 Save generated file &as...", "-", "4 &Print", "-", "7 &Clear cache", "-", "1 E&xit"},
         {"13 View document s&ource...", "24 View &generated source...", "22 Show &mail...", "26 Sen&d mail..."},
         {"Back", "Home", "Reload", "Print", "Stop", "Verify", "Compile", "Mail", "Exit"},
         2},
        {&kTarpaView16,
         {"14 &New browser", "-", "2 &Open file...", "9 Save file &as...", "25 Save generated file &as...", "-",
          "4 &Print", "-", "7 &Clear cache", "-", "1 E&xit"},
         {"11 &Refresh screen", "-", "13 View document s&ource...", "24 View &generated source..."},
         {"Back", "Home", "Reload", "Print", "Stop", "Verify", "Compile", "Exit"},
         1},
    };
    for (const Case& c : cases) {
        SetDeliverable(*c.program);
        BrowserFrame* f = CreateBrowserFrame(100, 100, 600, 500);
        wxMenuBar* bar = f->GetMenuBar();
        ASSERT_EQ(bar->GetMenuCount(), 4u);
        EXPECT_EQ(bar->GetMenuLabel(0), "&File");
        EXPECT_EQ(bar->GetMenuLabel(1), "&View");
        EXPECT_EQ(bar->GetMenuLabel(2), "&Options");
        EXPECT_EQ(bar->GetMenuLabel(3), "&Help");
        EXPECT_EQ(MenuItems(bar->GetMenu(0)), c.file) << c.program->programName;
        std::vector<std::string> view = MenuItems(bar->GetMenu(1));
        ASSERT_GE(view.size(), c.viewTail.size());
        EXPECT_EQ(std::vector<std::string>(view.end() - c.viewTail.size(), view.end()), c.viewTail)
            << c.program->programName;
        EXPECT_EQ(MenuItems(bar->GetMenu(2)), (std::vector<std::string>{"16 Set document &as home", "21 &Configure..."}));
        EXPECT_EQ(MenuItems(bar->GetMenu(3)), std::vector<std::string>{"10 &About..."});
        EXPECT_EQ(Buttons(f), c.buttons) << c.program->programName;
        EXPECT_EQ(f->GetStatusBar()->GetFieldsCount(), c.fields);
        if (c.fields == 2) {
            wxRect r;
            f->GetStatusBar()->GetFieldRect(0, r);
            EXPECT_NEAR(r.GetWidth(), 400, 4);
        }
        EXPECT_EQ(f->toolbarPanel->GetSize().GetHeight(), 80);
        EXPECT_EQ(f->stripPanel->GetPosition().y, 80);
        EXPECT_EQ(f->stripPanel->GetSize().GetHeight(), 5);
        EXPECT_EQ(f->view->GetPosition().y, 85);
        delete f;
    }
}

TEST_F(Frame, FollowLinksBackReloadStopAndHover) {
    std::string other = Page("other.html", "<P>other page <A HREF=\"first.html#part\">part</A>");
    std::string text = "<P><A HREF=\"other.html\">to other</A> <A HREF=\"#part\">to part</A>";
    for (int i = 0; i < 80; ++i) text += "<P>filler " + std::to_string(i);
    text += "<P><A NAME=\"part\">part</A>";
    std::string first = Page("first.html", text);
    BrowserFrame* f = StartBrowser({first});
    testsupport::FlushEvents();
    wxHtml* v = f->view;
    auto link = [&](const char* href) -> LinkArea* {
        PointerListIterator it(v->linkAreas);
        void* d;
        while (it.Next(d))
            if (!static_cast<LinkArea*>(d)->isName && static_cast<LinkArea*>(d)->href == href)
                return static_cast<LinkArea*>(d);
        return nullptr;
    };
    auto send = [&](wxEventType type, LinkArea* a) {
        int sx, sy;
        v->GetViewStart(&sx, &sy);
        wxMouseEvent e(type);
        e.SetPosition(wxPoint((int)a->x + 2 - sx * 50, (int)a->y + 2 - sy * 50));
        e.SetEventObject(v);
        v->ProcessWindowEvent(e);
    };
    LinkArea* toOther = link("other.html");
    ASSERT_NE(toOther, nullptr);
    send(wxEVT_MOTION, toOther);
    EXPECT_EQ(f->GetStatusBar()->GetStatusText(0), "other.html");
    // A jump to a named anchor of the page.
    send(wxEVT_LEFT_UP, link("#part"));
    int x, y;
    v->GetViewStart(&x, &y);
    EXPECT_GT(y, 0);
    int scrolled = y;
    // Another local page.
    toOther = link("other.html");
    ASSERT_NE(toOther, nullptr);
    v->Scroll(0, 0);
    send(wxEVT_LEFT_UP, toOther);
    testsupport::FlushEvents();
    EXPECT_EQ(std::string(v->currentURL.Text()), URL(other));
    EXPECT_EQ(f->urlText->GetValue().ToStdString(), URL(other));
    // Another page at a fragment.
    send(wxEVT_LEFT_UP, link("first.html#part"));
    v->GetViewStart(&x, &y);
    EXPECT_EQ(y, scrolled);
    f->OnMenuCommand(kCmdBack);
    EXPECT_EQ(std::string(v->currentURL.Text()), URL(other));
    f->OnMenuCommand(kCmdBack);
    EXPECT_EQ(std::string(v->currentURL.Text()), URL(first));
    v->GetViewStart(&x, &y);
    EXPECT_EQ(y, 0);
    // Reload shows the file as it is now.
    testsupport::WriteFile(first, "<P>changed");
    f->OnMenuCommand(kCmdReloadFromHost);
    EXPECT_STREQ(v->documentText, "<P>changed");
    testsupport::WriteFile(first, "<P>changed again");
    f->OnMenuCommand(kCmdRefresh);
    EXPECT_STREQ(v->documentText, "<P>changed again");
    // Stop.
    f->throbber.Start(100);
    f->stopButton->Enable(true);
    f->OnMenuCommand(kCmdStop);
    EXPECT_FALSE(f->throbber.IsRunning());
    EXPECT_FALSE(f->stopButton->IsEnabled());
    // Nothing was running, so nothing later is cut short.
    EXPECT_EQ(ViewAbortFlag, 0);
}

namespace {
// The widget that keys typed into the window go to, whether or not the
// window is the active one on the display (parallel tests share it); the
// toolkit's library is in the process already.
GtkWidget* KeyboardWidget(wxWindow* top) {
    using GetFocus = GtkWidget* (*)(void*);
    static GetFocus get = reinterpret_cast<GetFocus>(dlsym(RTLD_DEFAULT, "gtk_window_get_focus"));
    return get ? get(top->GetHandle()) : nullptr;
}

wxWindow* HoldingWidget(wxWindow* w, GtkWidget* widget) {
    if (!widget) return nullptr;
    if (w->m_widget == widget || w->m_wxwindow == widget) return w;
    for (wxWindow* child : w->GetChildren())
        if (wxWindow* found = HoldingWidget(child, widget)) return found;
    return nullptr;
}
}  // namespace

// A search field at the top of a long page: a click on the text and the
// toolbar's buttons leave the keys with the page, which they scroll.
TEST_F(Frame, KeysScrollAPageWithAFormAfterAClickOrAButton) {
    std::string text = "<FORM ACTION=\"search.html\"><INPUT NAME=q> <INPUT TYPE=SUBMIT VALUE=Go></FORM>";
    for (int i = 0; i < 80; ++i) text += "<P>filler " + std::to_string(i);
    BrowserFrame* f = StartBrowser({Page("long.html", text)});
    testsupport::FlushEvents();
    wxHtml* v = f->view;
    bool field = false;
    for (wxWindow* w : v->GetChildren()) field = field || dynamic_cast<wxTextCtrl*>(w);
    ASSERT_TRUE(field);
    auto keysGoTo = [&] {
        return HoldingWidget(f, KeyboardWidget(f));
    };
    auto pageDown = [&] {
        wxWindow* target = keysGoTo();
        if (!target) return;
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = WXK_PAGEDOWN;
        key.SetEventObject(target);
        target->ProcessWindowEvent(key);
    };
    auto startY = [&] {
        int x = 0, y = 0;
        v->GetViewStart(&x, &y);
        return y;
    };

    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetPosition(wxPoint(300, 200));
    click.SetEventObject(v);
    v->ProcessWindowEvent(click);
    testsupport::FlushEvents();
    EXPECT_EQ(keysGoTo(), v);
    pageDown();
    testsupport::FlushEvents();
    EXPECT_GT(startY(), 0);

    v->Scroll(0, 0);
    f->PressButton(kCmdRefresh);
    testsupport::FlushEvents();
    EXPECT_EQ(keysGoTo(), v);
    pageDown();
    testsupport::FlushEvents();
    EXPECT_GT(startY(), 0);
}

TEST_F(Frame, ThrobberRunsWhileALoadRunsAndFailedLoadsStopIt) {
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    std::string page = Page("t.html", "<P>t");
    // A load that fails at once.
    EXPECT_EQ(v->LoadURL(URL(dir + "/missing.html").c_str(), 0, 0, 0), 0);
    EXPECT_FALSE(f->throbber.IsRunning());
    EXPECT_FALSE(f->stopButton->IsEnabled());
    // A page with a queued background load keeps the throbber going.
    v->imageQueue.Append((void*)nullptr);
    v->imageQueue.Clear();
    EXPECT_EQ(v->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
    EXPECT_FALSE(f->throbber.IsRunning());
    EXPECT_EQ(f->stripPanel->GetBackgroundColour(), wxTheColourDatabase->Find("LIGHT GREY"));
    // The strip takes the colours in turn.
    ThrobberCounterRef() = 5;
    f->throbber.Notify();
    EXPECT_EQ(f->stripPanel->GetBackgroundColour(), *FindHtmlColour("red"));
    // An empty URL after the last background load leaves the field alone.
    f->urlText->ChangeValue("typed");
    v->OnPageLoaded("");
    EXPECT_EQ(f->urlText->GetValue(), "typed");
}

TEST_F(Frame, CommandsOfTheFileAndOptionsMenus) {
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    std::string page = Page("cmd.html", "<P>caf\xe9 source");
    BrowserFrame::fileSelector = [&](const wxString& message, const wxString& name, bool save) -> wxString {
        if (message == "Open file") return page;
        EXPECT_EQ(message, "Save file");
        EXPECT_TRUE(save);
        EXPECT_EQ(name, "cmd.html");
        return dir + "/saved.html";
    };
    f->OnMenuCommand(kCmdOpenFile);
    EXPECT_EQ(std::string(v->currentURL.Text()), URL(page));
    f->OnMenuCommand(kCmdSaveAs);
    EXPECT_EQ(testsupport::ReadFile(dir + "/saved.html"), "<P>caf\xe9 source");
    // The generated file is the page written back from its elements.
    f->OnMenuCommand(kCmdSaveGeneratedAs);
    EXPECT_EQ(testsupport::ReadFile(dir + "/saved.html"), std::string(v->GetGeneratedHtml().Text()));
    EXPECT_NE(testsupport::ReadFile(dir + "/saved.html").find("<BODY"), std::string::npos);
    // Open URL loads what was typed.
    BrowserFrame::textEntry = [&](const wxString&, const wxString& caption) -> wxString {
        EXPECT_EQ(caption, "Open URL");
        return URL(page) + "#x";
    };
    f->OnMenuCommand(kCmdOpenURL);
    EXPECT_EQ(std::string(v->currentURL.Text()), URL(page) + "#x");
    // Set home writes the profile; Home loads it.
    f->OnMenuCommand(kCmdSetHome);
    EXPECT_EQ(Profile("Home"), URL(page) + "#x");
    f->OnMenuCommand(kCmdAbout);
    EXPECT_NE(std::string(v->documentText).find("About TARPA"), std::string::npos);
    f->OnMenuCommand(kCmdHome);
    EXPECT_EQ(std::string(v->currentURL.Text()), URL(page) + "#x");
    // The URL field puts http:// in front of what has no scheme.
    f->urlText->ChangeValue(URL(page));
    f->URLTextEnter();
    EXPECT_EQ(std::string(v->currentURL.Text()), URL(page));
    // Toggles flip and reload; twice restores.
    int generation = v->pageGeneration;
    f->OnMenuCommand(kCmdToggleImages);
    EXPECT_EQ(v->imagesEnabled, 0);
    f->OnMenuCommand(kCmdToggleImages);
    EXPECT_EQ(v->imagesEnabled, 1);
    EXPECT_EQ(v->pageGeneration, generation + 2);
    f->OnMenuCommand(kCmdToggleTables);
    EXPECT_EQ(v->tablesEnabled, 0);
    f->OnMenuCommand(kCmdToggleFrames);
    EXPECT_EQ(v->framesEnabled, 0);
}

TEST_F(Frame, NewBrowserAndClosingTheFirstWindow) {
    std::string page = Page("n.html", "<P>n");
    BrowserFrame* f = StartBrowser({page});
    f->OnMenuCommand(kCmdNewBrowser);
    ASSERT_EQ(OpenFrameCount, 2);
    BrowserFrame* second = OnlyOtherFrame(f);
    ASSERT_NE(second, nullptr);
    testsupport::FlushEvents();
    EXPECT_EQ(second->GetPosition(), wxPoint(120, 120));
    EXPECT_EQ(second->GetSize(), f->GetSize());
    EXPECT_EQ(std::string(second->view->currentURL.Text()), URL(page));
    // The first window stays while another is open.
    EXPECT_EQ(f->OnClose(), 0);
    f->OnMenuCommand(kCmdExit);
    testsupport::FlushEvents();
    EXPECT_EQ(OpenFrameCount, 2);
    second->OnMenuCommand(kCmdExit);
    testsupport::FlushEvents();
    EXPECT_EQ(OpenFrameCount, 1);
    EXPECT_EQ(f->OnClose(), 1);
}

TEST_F(Frame, CompileAndVerifyButtons) {
    BrowserFrame* f = StartBrowser({});
    f->VerifyButtonProc();
    EXPECT_EQ(f->verifyButton->GetLabel(), "  Done  ");
    EXPECT_TRUE(f->verifyButton->IsEnabled());
    EXPECT_FALSE(f->homeButton->IsEnabled());
    EXPECT_FALSE(f->compileButton->IsEnabled());
    EXPECT_FALSE(f->urlText->IsEnabled());
    EXPECT_FALSE(f->stopButton->IsEnabled());
    EXPECT_TRUE(f->mailButton->IsEnabled());
    EXPECT_TRUE(f->exitButton->IsEnabled());
    f->VerifyButtonProc();
    EXPECT_EQ(f->verifyButton->GetLabel(), " Verify ");
    EXPECT_TRUE(f->compileButton->IsEnabled());
    EXPECT_TRUE(f->homeButton->IsEnabled());
    EXPECT_TRUE(f->urlText->IsEnabled());
    // Every load sets Compile from the page kind.
    std::string page = Page("c.html", "<P>c");
    f->view->LoadURL(URL(page).c_str(), 0, 0, 0);
    EXPECT_FALSE(f->compileButton->IsEnabled());
}

TEST_F(Frame, DropOfOneAndOfSeveralFiles) {
    BrowserFrame* f = StartBrowser({});
    std::string one = Page("drop.html", "<P>dropped page");
    std::string a = Page("a.gif", "GIF89a"), b = Page("b.gif", "GIF89a");
    // The event owns and deletes its array.
    wxString* files1 = new wxString[1]{one};
    wxDropFilesEvent e1(wxEVT_DROP_FILES, 1, files1);
    e1.SetEventObject(f->view);
    f->view->ProcessWindowEvent(e1);
    EXPECT_EQ(std::string(f->view->currentURL.Text()), URL(one));
    wxString* files2 = new wxString[2]{a, b};
    wxDropFilesEvent e2(wxEVT_DROP_FILES, 2, files2);
    e2.SetEventObject(f->view);
    f->view->ProcessWindowEvent(e2);
    EXPECT_EQ(std::string(f->view->documentText),
              "<IMG src=\"" + URL(a) + "\"> " + a + "<P><IMG src=\"" + URL(b) + "\"> " + b + "<P>");
    EXPECT_TRUE(f->view->currentURL.IsEmpty());
    f->OnMenuCommand(kCmdBack);
    EXPECT_EQ(std::string(f->view->currentURL.Text()), URL(one));
}

namespace {

// Through the toolkit's printing framework, as the Print command goes, with
// its PostScript printer writing to a file instead of the dialog (the factory
// stays for the rest of the test's process).
void PrintThroughTheMenu(BrowserFrame* f, const std::string& out) {
    wxPrintFactory::SetPrintFactory(new wxNativePrintFactory);
    BrowserFrame::printDialog = [out](wxPrintDialogData* data) {
        data->GetPrintData().SetFilename(out);
        data->GetPrintData().SetPrintMode(wxPRINT_MODE_FILE);
        return true;
    };
    f->OnMenuCommand(kCmdPrint);
}

// A character of a printed file where the interpreter draws it: the left and
// right ends of its advance and its baseline, in points.
struct DrawnCharacter {
    int page, left, right, baseline;
    std::string c;
};

// What ghostscript draws of a PostScript file, character by character in the
// order they are drawn; empty when it cannot be run.
std::vector<DrawnCharacter> DrawnCharacters(const std::string& ps) {
    std::string text = ps + ".txt";
    std::string command = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=txtwrite -dTextFormat=0 -sOutputFile='" + text +
                          "' '" + ps + "' >/dev/null 2>&1";
    std::vector<DrawnCharacter> drawn;
    if (std::system(command.c_str()) != 0) return drawn;
    int page = 0;
    for (const std::string& line : testsupport::NonEmptyLines(testsupport::ReadFile(text))) {
        if (line.find("<page") != std::string::npos) ++page;
        DrawnCharacter d{page, 0, 0, 0, ""};
        int top = 0;
        size_t at = line.find("<char bbox=\"");
        if (at == std::string::npos ||
            sscanf(line.c_str() + at, "<char bbox=\"%d %d %d %d\"", &d.left, &d.baseline, &d.right, &top) != 4)
            continue;
        size_t c = line.find(" c=\"", at);
        size_t end = line.rfind("\"/>");
        if (c != std::string::npos && end != std::string::npos && end > c + 4) d.c = line.substr(c + 4, end - c - 4);
        drawn.push_back(d);
    }
    return drawn;
}

}  // namespace

TEST_F(Frame, PrintedWordsInBoldItalicAndOtherFontsLeaveEachOtherRoom) {
    // Runs of every style and size, each against plain text on both sides,
    // and long enough that a few percent of difference between the widths
    // the words are placed by and the widths the printer draws adds up.
    std::string text;
    const char* runs[] = {"<B>Boldly Written Mammoth Words</B>", "<I>slanted italic wording</I>",
                          "<B><I>Bold Italic Wombats</I></B>", "<TT>fixed pitch typewriter</TT>",
                          "<BIG>Bigger Words Wider</BIG>", "<SMALL>small print here</SMALL>",
                          "<HUGE>Huge Mammoth</HUGE>", "<TT><B>bold fixed</B></TT>"};
    for (int i = 0; i < 6; ++i)
        for (const char* run : runs) text += std::string("<P>plain words ") + run + " plain words " + run + "more\n";
    text += "<H1>Heading <I>With Italic</I> Words</H1>";
    std::string page = Page("styles.html", text);
    BrowserFrame* f = StartBrowser({page});
    testsupport::FlushEvents();
    std::string out = dir + "/styles.ps";
    PrintThroughTheMenu(f, out);
    testsupport::FlushEvents();
    std::vector<DrawnCharacter> drawn = DrawnCharacters(out);
    ASSERT_GT(drawn.size(), 1000u) << "gs could not read " << out;
    // Along a line the text is drawn left to right and the blanks between
    // words are drawn too: each character starts where the one before it
    // ends, neither inside it nor apart from it. Two points of slack cover
    // whole logical units on the page and the rounding of the reported
    // positions to whole points.
    int misplaced = 0;
    for (size_t k = 1; k < drawn.size(); ++k) {
        const DrawnCharacter &a = drawn[k - 1], &b = drawn[k];
        if (a.page != b.page || a.baseline != b.baseline) continue;
        if (std::abs(b.left - a.right) > 2 && misplaced++ < 10)
            ADD_FAILURE() << "page " << b.page << " baseline " << b.baseline << ": '" << b.c << "' starts at "
                          << b.left << ", '" << a.c << "' before it ends at " << a.right;
    }
    EXPECT_EQ(misplaced, 0);
}

TEST_F(Frame, PrintToAFileGivesOnePagePerScreenful) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "<P>printed paragraph number " + std::to_string(i) + "\n";
    std::string page = Page("long.html", text);
    BrowserFrame* f = StartBrowser({page});
    testsupport::FlushEvents();
    wxHtml* v = f->view;
    float height = v->pageHeight;
    // A printed page ends at the first line break past one window height of
    // the screen layout.
    int screenfuls = 1;
    float pageTop = 0;
    PointerListIterator it(*v->lines);
    void* d;
    while (it.Next(d)) {
        PageLine* line = static_cast<PageLine*>(d);
        if (line->y - pageTop > v->clientHeight) {
            ++screenfuls;
            pageTop = line->y;
        }
    }
    ASSERT_GT(screenfuls, 5);
    std::string out = dir + "/print.ps";
    int lines = v->lines->Count();
    // Paints of the view, counted as they come.
    auto paintCount = std::make_shared<int>(0);
    int& paints = *paintCount;
    v->Bind(wxEVT_PAINT, [paintCount](wxPaintEvent& e) {
        ++*paintCount;
        e.Skip();
    });
    v->Refresh();
    ASSERT_TRUE(testsupport::PollUntil([&] { return paints > 0; })) << "waited for the view to paint its page";
    testsupport::FlushEvents();
    wxImage before = testsupport::WindowPixels(v);
    auto progressShown = [] {
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<wxPrintAbortDialog*>(w) && !wxPendingDelete.Member(w)) return true;
        return false;
    };
    auto sameAsBefore = [&before](const wxImage& after) {
        return after.IsOk() && before.GetWidth() == after.GetWidth() && before.GetHeight() == after.GetHeight() &&
               memcmp(before.GetData(), after.GetData(), (size_t)before.GetWidth() * before.GetHeight() * 3) == 0;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The command waits while the view is busy. It is done when the file
        // is whole and the progress dialog has gone; the printing passes drew
        // on the window's buffer, and the view then paints its page again.
        std::remove(out.c_str());
        PrintThroughTheMenu(f, out);
        // Whole: the last paragraph, on the last page, and that page ended.
        auto printed = [&] {
            std::string ps = testsupport::ReadFile(out);
            size_t end = ps.find_last_not_of(" \n");
            return ps.find("(printed paragraph number 399") != std::string::npos && end != std::string::npos &&
                   end >= 7 && ps.compare(end - 7, 8, "showpage") == 0;
        };
        ASSERT_TRUE(testsupport::PollUntil([&] {
            return printed() && !progressShown() && sameAsBefore(testsupport::WindowPixels(v));
        })) << "waited for the printed file, the print progress dialog to go and the view to show its page again: "
            << (!printed() ? "the file is not whole" : progressShown() ? "the dialog is still up" : "the view differs");
        std::string ps = testsupport::ReadFile(out);
        int pages = 0;
        for (size_t at = ps.find("%%Page:"); at != std::string::npos; at = ps.find("%%Page:", at + 1)) ++pages;
        EXPECT_NEAR(pages, screenfuls, 1) << "page height " << height << " client " << v->clientHeight;
        EXPECT_NE(ps.find("(printed paragraph number 0 "), std::string::npos);
        EXPECT_NE(ps.find("(printed paragraph number 399"), std::string::npos);
        // The screen layout is left as it was, and no copy of it is kept.
        EXPECT_EQ(v->lines->Count(), lines);
        EXPECT_EQ(v->detachedElements.Count(), 0);
        EXPECT_TRUE(v->imageQueue.IsEmpty());
        // And so is the window.
        wxImage after = testsupport::WindowPixels(v);
        ASSERT_TRUE(after.IsOk());
        EXPECT_TRUE(sameAsBefore(after));
    }
}

TEST_F(Frame, ThrobberKeepsGoingUntilTheLastBackgroundLoad) {
    std::string page = Page("img.html", "<P>before <IMG SRC=\"missing.gif\" WIDTH=20 HEIGHT=20> after");
    BrowserFrame* f = StartBrowser({});
    testsupport::FlushEvents();
    f->view->LoadURL(URL(page).c_str(), 0, 0, 0);
    // Laying the page out queues its picture before the load returns.
    ASSERT_FALSE(f->view->imageQueue.IsEmpty());
    EXPECT_TRUE(f->throbber.IsRunning());
    EXPECT_TRUE(f->stopButton->IsEnabled());
    EXPECT_EQ(f->urlText->GetValue().ToStdString(), URL(page));
    // The loader takes one entry per tick of its timer.
    EXPECT_TRUE(testsupport::PollUntil([&] { return !f->throbber.IsRunning(); }))
        << "waited for the throbber to stop after the last load";
    EXPECT_FALSE(f->stopButton->IsEnabled());
    EXPECT_EQ(f->stripPanel->GetBackgroundColour(), wxTheColourDatabase->Find("LIGHT GREY"));
    EXPECT_EQ(f->urlText->GetValue().ToStdString(), URL(page));
}
