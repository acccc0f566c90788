// Construction of views: the shared settings from the profile, the palette,
// the About page and the life of the process-wide output window.
#include <wx/menu.h>
#include <wx/palette.h>
#include <wx/textctrl.h>

#include <string>

#include "platform/Profile.h"
#include "tests/engine/ViewFixture.h"

namespace {
// Reads one key of the TARPA section back from the profile. A key that is not there gives
// "<missing>", so a test can tell an absent key from one that holds a text.
std::string Key(const char* key) {
    std::string v;
    return ProfileGetString("TARPA", key, &v) ? v : std::string("<missing>");
}

class ViewSettingsTest : public ViewFixture {};

TEST_F(ViewSettingsTest, FirstViewWritesTheDefaultsBackAndUsesThem) {
    wxHtml* v = MakeView();
    const char* keys[] = {"N0", "H1", "H2", "H3", "H4", "H5", "H6"};
    const char* values[] = {"12", "20", "19", "17", "15", "13", "12"};
    // The two arrays are paired by index, so keys[1], "H1", goes with values[1], "20". A size
    // added to one array has to be added to the other and to the loop's count.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Key(keys[i]), values[i]) << keys[i];
    EXPECT_EQ(Key("MaxRequests"), "4");
    EXPECT_EQ(Key("Family"), "wxDEFAULT");
    EXPECT_EQ(Key("Style"), "wxNORMAL");
    EXPECT_EQ(Key("Weight"), "wxNORMAL");

    // Listed in the order of kDefaultFontSizes, the normal size first and then H1 to H6, because
    // the loop compares by index.
    int sizes[] = {v->fontSizeN0, v->fontSizeH1, v->fontSizeH2, v->fontSizeH3,
                   v->fontSizeH4, v->fontSizeH5, v->fontSizeH6};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(sizes[i], kDefaultFontSizes[i]);
    EXPECT_EQ(v->fontSize, 12);
    // The numbers are the codes the profile's texts stand for: wxDEFAULT gives family 70, and
    // wxNORMAL gives 90 for the style and for the weight alike.
    EXPECT_EQ(v->fontFamily, 70);
    EXPECT_EQ(v->fontStyle, 90);
    EXPECT_EQ(v->fontWeight, 90);
    EXPECT_EQ(MaxRequests, 4);
    EXPECT_EQ(ViewInstanceCount, 1);
    // The base font reaches the view's surface.
    EXPECT_EQ(Surface()->GetFont(), FontDesc(12, 70, 90, 90, false));
}

TEST_F(ViewSettingsTest, ConstructorStartState) {
    wxHtml* v = MakeView(800, 600);
    EXPECT_EQ(v->clientWidth, 800);
    EXPECT_EQ(v->clientHeight, 600);
    // With nothing laid out yet the page is as large as the client area. The page sizes are
    // floats, the client sizes integers.
    EXPECT_EQ(v->pageWidth, 800.0f);
    EXPECT_EQ(v->pageHeight, 600.0f);
    EXPECT_EQ(v->documentText, nullptr);
    EXPECT_EQ(v->recordHistory, 1);
    EXPECT_EQ(v->imagesEnabled, 1);
    EXPECT_EQ(v->framesEnabled, 0);
    EXPECT_EQ(v->tablesEnabled, 1);
    // One sum covers four flags: as long as they hold 0 or 1, it is 0 only when all four are off.
    EXPECT_EQ(v->analysisMode + v->projectMode + v->editMode + v->modified, 0);
    ASSERT_NE(v->lines, nullptr);
    EXPECT_TRUE(v->lines->IsEmpty());
    EXPECT_TRUE(v->currentURL.IsEmpty());
    // wxClassInfo gives its names as wxChar strings, hence the wide literals; GetName returns a
    // wxString, which compares with a narrow one.
    EXPECT_STREQ(v->GetClassInfo()->GetClassName(), L"wxHtml");
    EXPECT_STREQ(v->GetClassInfo()->GetBaseClassName1(), L"wxPanel");
    EXPECT_EQ(v->GetName(), "panel");
    ASSERT_NE(v->popupMenu, nullptr);
    const int ids[] = {104, 100, 105};
    const char* labels[] = {"Back in frame", "Copy link to clipboard", "Edit..."};
    // This has to stop the test when it fails: with fewer items FindItemByPosition would give null
    // and the loop would read through it.
    ASSERT_EQ(v->popupMenu->GetMenuItemCount(), 3u);
    for (int i = 0; i < 3; ++i) {
        wxMenuItem* item = v->popupMenu->FindItemByPosition(i);
        EXPECT_EQ(item->GetId(), ids[i]);
        EXPECT_EQ(item->GetItemLabelText(), labels[i]);
    }
}

// The names are matched whatever their case, with the wx prefix as part of the name: "WXMODERN"
// gives 75, while "bold" is no name and gives the normal 90. An unknown family such as "Helvetica"
// gives 70.
TEST_F(ViewSettingsTest, CodeTextsOfTheProfile) {
    struct Case {
        const char* key;
        const char* text;
        int expected;
    } cases[] = {
        {"Family", "wxswiss", 74},   {"Family", "WXMODERN", 75}, {"Family", "wxRoman", 72},
        {"Family", "wxScript", 73},  {"Family", "wxDECORATIVE", 71}, {"Family", "wxDefault", 70},
        {"Family", "Helvetica", 70}, {"Style", "wxitalic", 93},  {"Style", "wxSLANT", 94},
        {"Style", "bold", 90},       {"Weight", "wxBOLD", 92},   {"Weight", "wxlight", 91},
        {"Weight", "heavy", 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        // A fresh home for each case keeps the keys written by earlier cases, and the defaults
        // written back by their views, out of this one.
        testsupport::IsolateHome();
        ASSERT_TRUE(ProfileWriteString("TARPA", c.key, c.text));
        wxHtml* v = MakeView();
        // A key that is neither Family nor Style is taken as Weight, so a case for another key
        // needs its own branch here.
        int got = std::string(c.key) == "Family" ? v->fontFamily
                  : std::string(c.key) == "Style" ? v->fontStyle
                                                  : v->fontWeight;
        EXPECT_EQ(got, c.expected);
        // A text that is not one of the names is left as the user wrote it.
        EXPECT_EQ(Key(c.key), c.text);
        // Brings the instance count back to 0, so the next MakeView makes a first view again, the
        // one that reads the profile.
        DestroyView();
    }
}

TEST_F(ViewSettingsTest, ValuesBelowOneFallBackWithoutWriteBack) {
    ProfileWriteString("TARPA", "N0", "0");
    ProfileWriteString("TARPA", "H1", "-3");
    // The one valid size among the bad ones. It shows that the profile was read at all, since 12
    // and 20 would also come from an empty one.
    ProfileWriteString("TARPA", "H2", "25");
    ProfileWriteString("TARPA", "MaxRequests", "0");
    wxHtml* v = MakeView();
    EXPECT_EQ(v->fontSizeN0, 12);
    EXPECT_EQ(v->fontSizeH1, 20);
    EXPECT_EQ(v->fontSizeH2, 25);
    EXPECT_EQ(MaxRequests, 4);
    // The bad texts stay in the profile. This differs from an absent key, for which the first view
    // writes the default.
    EXPECT_EQ(Key("N0"), "0");
    EXPECT_EQ(Key("H1"), "-3");
    EXPECT_EQ(Key("MaxRequests"), "0");
}

TEST_F(ViewSettingsTest, MaxRequestsBelongsToTarpa32Only) {
    struct Case {
        const Deliverable* program;
        bool reads;
    } cases[] = {{&kTarpa32, true}, {&kTarpa32Ssl, false}, {&kTarpa16S, false}, {&kTarpaView16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program->programName);
        testsupport::IsolateHome();
        SetDeliverable(*c.program);
        // MaxRequests is a global that outlives the views. Without this line the 9 read in the
        // kTarpa32 case would still stand when kTarpa32Ssl, which does not read the key, is
        // expected to show 4.
        MaxRequests = 4;
        MakeView();
        EXPECT_EQ(Key("MaxRequests"), c.reads ? "4" : "<missing>");
        DestroyView();

        // The second half starts from a profile that holds 9 before the view is made. A program
        // that reads the key takes the 9; the others keep the 4 set above.
        testsupport::IsolateHome();
        ProfileWriteInt("TARPA", "MaxRequests", 9);
        MakeView();
        EXPECT_EQ(MaxRequests, c.reads ? 9 : 4);
        DestroyView();
    }
}

TEST_F(ViewSettingsTest, LaterViewsReadNothingAndCopyTheSharedValues) {
    wxHtml* first = MakeView();
    // Written after the first view has read its settings. If the second view read the profile it
    // would show size 30 and family 75 instead of 12 and 72.
    ProfileWriteInt("TARPA", "N0", 30);
    ProfileWriteString("TARPA", "Family", "wxMODERN");
    // Changes this view's family to 72 and the shared value with it, which is why the second view
    // starts with 72 and not with the default 70.
    first->SetSansSerif(0);
    EXPECT_EQ(first->fontFamily, 72);
    EXPECT_EQ(first->IsSansSerif(), 0);
    wxHtml* second = MakeAnotherView();
    EXPECT_EQ(ViewInstanceCount, 2);
    EXPECT_EQ(second->fontSizeN0, 12);
    EXPECT_EQ(second->fontFamily, 72);

    second->SetSansSerif(1);
    EXPECT_EQ(second->fontFamily, 70);
    EXPECT_EQ(first->fontFamily, 72);  // other views keep theirs
    EXPECT_EQ(first->IsSansSerif(), 1);  // the shared value changed
}

TEST_F(ViewSettingsTest, CreateViewMakesAChildView) {
    wxHtml* v = MakeView();
    wxHtml* child = v->CreateView(10, 20, 200, 100, 0);
    EXPECT_EQ(child->GetParent(), v);
    EXPECT_EQ(child->clientWidth, 200);
    EXPECT_EQ(ViewInstanceCount, 2);
    // A wxWindow takes itself off its parent's list of children when it is destroyed, so the
    // parent does not delete the child a second time.
    delete child;
    EXPECT_EQ(ViewInstanceCount, 1);
}

TEST_F(ViewSettingsTest, TrivialOperationsOfThePlainView) {
    wxHtml* v = MakeView();
    // The start values differ from the expected ones, so the zeros and the empty string below must
    // have been written by GetCaching.
    int on = 7, persistent = 7;
    RefString dir = "x";
    v->GetCaching(&on, &persistent, &dir);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(persistent, 0);
    EXPECT_EQ(dir, "");
    EXPECT_EQ(v->AcceptURL("http://a/"), 1);
    RefString local;
    EXPECT_EQ(v->FetchHTTP("h", "80", "/", &local, 0, 0, 0, 0), 0);
    EXPECT_EQ(v->FetchFTP("h", "21", "/", &local, 0), 0);
    char word[4] = "";
    char* pos = word;
    char tag[] = "X";
    EXPECT_EQ(v->HandleCustomTag(v->GetDrawSurface(), &pos, word, tag), 0);
    EXPECT_EQ(v->RunScript("alert(1)"), 1);
}

TEST_F(ViewSettingsTest, PaletteOnEightBitDisplays) {
    // Has to come before MakeView, because the view already holds its palette when the constructor
    // is done.
    wxHtml::SetDisplayDepthOverride(8);
    wxHtml* v = MakeView();
    ASSERT_TRUE(v->palette.IsOk());
    EXPECT_EQ(v->palette.GetColoursCount(), 256);
    // Up to index 215 the palette is a 6x6x6 cube in steps of 51, with index = 36 * red + 6 *
    // green + blue. So 43 = 36 + 6 + 1 is (51, 51, 51) and 180 = 5 * 36 is (255, 0, 0). The
    // entries checked from 216 on are fixed colours and then greys, where 232 and 255 are their
    // own grey value.
    struct Entry {
        int index;
        unsigned char r, g, b;
    } entries[] = {{0, 0, 0, 0},          {1, 0, 0, 51},        {43, 51, 51, 51},    {180, 255, 0, 0},
                   {215, 255, 255, 255},  {216, 0, 0, 0},       {217, 192, 192, 192}, {220, 128, 0, 0},
                   {226, 0, 0, 128},      {231, 0, 255, 255},   {232, 232, 232, 232}, {255, 255, 255, 255}};
    for (const Entry& e : entries) {
        unsigned char r = 1, g = 1, b = 1;
        ASSERT_TRUE(v->palette.GetRGB(e.index, &r, &g, &b)) << e.index;
        EXPECT_EQ(r, e.r) << e.index;
        EXPECT_EQ(g, e.g) << e.index;
        EXPECT_EQ(b, e.b) << e.index;
    }
}

TEST_F(ViewSettingsTest, NearestColour) {
    // Colours change only at depth 8. There 0x1A is 26, which is 26 away from 0 and 25 from 51, so
    // the result is 0x33. 0x7F0000 goes to the fixed colour 0x800000, one step away, rather than
    // to the cube's 0x66 or 0x99.
    struct Case {
        int depth;
        long in, out;
    } cases[] = {
        {24, 0x123456, 0x123456}, {16, 0x7F0001, 0x7F0001}, {32, 0xABCDEF, 0xABCDEF},
        {8, 0xFF0000, 0xFF0000},  {8, 0x7F0000, 0x800000},  {8, 0x1A1A1A, 0x333333},
        {8, 0xFAFAFA, 0xFAFAFA},  {8, 0xC0C0C1, 0xC0C0C0},  {8, 0x0000F0, 0x0000FF},
    };
    wxHtml* v = MakeView();
    for (const Case& c : cases) {
        // The view was made before this loop, so NearestColour has to follow the depth in force at
        // the time of the call.
        wxHtml::SetDisplayDepthOverride(c.depth);
        EXPECT_EQ(v->NearestColour(c.in), c.out) << std::hex << c.in << " at depth " << std::dec << c.depth;
    }
}

TEST_F(ViewSettingsTest, AboutPageOfEachProgram) {
    const std::string head =
        "<HTML><HEAD><TITLE>About TARPA</TITLE></HEAD><BODY><H3>TARPA version 2.17 is a portable WWW browser "
        "using wxWindows.</H3><P><FONT size=+2><B>";
    for (const Deliverable* d : {&kTarpa32, &kTarpa32Ssl, &kTarpa16S, &kTarpaView16}) {
        SCOPED_TRACE(d->programName);
        SetDeliverable(*d);
        // A program without a security paragraph has a null pointer there. It is replaced by an
        // empty string because adding a null char pointer to a std::string is undefined.
        std::string expected = head + d->aboutNotice + "<BR>" + d->aboutNote + "</B></FONT>" +
                               (d->aboutSecurityParagraph ? d->aboutSecurityParagraph : "") +
                               "<P>For further information see... <A HREF=\"" + d->homePageURL +
                               "\">the TARPA page </A></BODY></HTML>";
        EXPECT_EQ(std::string(wxHtml::AboutPageText().Text()), expected);
    }
    // The secure build tells the truth about its transport.
    SetDeliverable(kTarpa32Ssl);
    std::string ssl = wxHtml::AboutPageText().Text();
    EXPECT_NE(ssl.find("TLS"), std::string::npos);
    EXPECT_NE(ssl.find("OpenSSL"), std::string::npos);
    EXPECT_EQ(ssl.find("protocol version 2"), std::string::npos);
    EXPECT_EQ(ssl.find("EXP-"), std::string::npos);
    EXPECT_EQ(ssl.find("DES-NULL"), std::string::npos);
    // Fixes the place of the security paragraph, ahead of the closing link. If "OpenSSL" were
    // absent, find would give npos, the largest value, and the comparison would fail.
    EXPECT_LT(ssl.find("OpenSSL"), ssl.find("<P>For further information"));
    SetDeliverable(kTarpa32);
    EXPECT_EQ(std::string(wxHtml::AboutPageText().Text()).find("TLS"), std::string::npos);
}

TEST_F(ViewSettingsTest, ShowAboutShowsACopyOfTheText) {
    wxHtml* v = MakeView();
    v->ShowAbout();
    ASSERT_NE(v->documentText, nullptr);
    EXPECT_EQ(std::string(v->documentText), std::string(wxHtml::AboutPageText().Text()));
}

TEST_F(ViewSettingsTest, OutputWindowLivesUntilTheLastView) {
    wxHtml* v = MakeView();
    wxHtml* other = MakeAnotherView();
    v->AppendOutput("nothing yet");  // no window: nothing happens
    v->ClearOutputWindow();
    v->ShowOutputWindow();
    ASSERT_TRUE(OutputWindow.get());
    // Kept as a plain pointer to show below that hiding and showing keep the same window. It must
    // not be followed once the last view is gone.
    wxTextCtrl* window = OutputWindow.get();
    EXPECT_EQ(window->GetName(), "textWindow");
    // The window is a child of the frame, beside the view rather than inside it, so it can be
    // shown while the view is hidden.
    EXPECT_EQ(window->GetParent(), frame);
    EXPECT_FALSE(v->IsShown());
    v->AppendOutput("one ");
    // The byte E9 must arrive in the control as the character e acute, which the comparison below
    // spells as the UTF-8 bytes C3 A9.
    v->AppendOutput(RefString("caf\xe9"));
    v->HideOutputWindow();
    EXPECT_TRUE(v->IsShown());
    EXPECT_FALSE(window->IsShown());
    v->ShowOutputWindow();
    EXPECT_EQ(OutputWindow.get(), window);  // reused, text kept
    EXPECT_EQ(window->GetValue(), wxString::FromUTF8("one caf\xc3\xa9"));
    v->ClearOutputWindow();
    EXPECT_EQ(window->GetValue(), "");

    delete other->GetParent();  // not the last view: the window stays
    EXPECT_EQ(OutputWindow.get(), window);
    delete v;
    // The test deleted the view itself, so the fixture has to forget the pointer or it would
    // delete it again; others is cleared for the same reason.
    view = nullptr;
    EXPECT_EQ(ViewInstanceCount, 0);
    EXPECT_EQ(OutputWindow.get(), nullptr);
    others.clear();
}

TEST_F(ViewSettingsTest, OutputWindowWhoseFrameClosedFirstDoesNotDangle) {
    wxHtml* v = MakeView();
    wxFrame* otherFrame = new wxFrame(nullptr, wxID_ANY, "reports");
    // This view is owned by its own frame and not by the fixture; deleting the frame destroys the
    // view and the output window together while v lives on.
    wxHtml* inner = new wxHtml(otherFrame, 0, 0, 200, 100);
    inner->ShowOutputWindow();
    ASSERT_TRUE(OutputWindow.get());
    delete otherFrame;  // takes the output window with it
    EXPECT_EQ(OutputWindow.get(), nullptr);
    v->AppendOutput("safe");
    v->ClearOutputWindow();
    DestroyView();  // the last view: nothing left to delete twice
    EXPECT_EQ(ViewInstanceCount, 0);
}

// The view's teardown and View > Stop both rely on Stop ending the marquee
// and client-pull ticks and the loader's steps; a tick left running after
// Stop would draw or load on a page that was stopped.
TEST_F(ViewSettingsTest, StopEndsThePageAndLoaderTimers) {
    wxHtml* v = MakeView();
    v->pageTimer.Start(1);
    v->loaderTimer.Start(1);
    // Waits for a real tick, so that Stop is tried on a timer known to be firing and not on one
    // that had yet to start.
    ASSERT_TRUE(testsupport::PollUntil([&] { return v->pageTimer.ticks > 0; })) << "waited for a page tick";
    // Taken right before Stop, with no event handled in between, so the count at the end must
    // match it exactly.
    const int ticks = v->pageTimer.ticks;
    v->Stop();
    EXPECT_FALSE(v->pageTimer.IsRunning());
    EXPECT_FALSE(v->loaderTimer.IsRunning());
    // A timer of the same period started after Stop ticks a few times: a
    // page tick still due would have come before.
    struct CountingTimer : wxTimer {
        int ticks = 0;
        void Notify() override { ++ticks; }
    } later;
    later.Start(1);
    ASSERT_TRUE(testsupport::PollUntil([&] { return later.ticks >= 3; })) << "waited for a timer after Stop";
    later.Stop();
    EXPECT_EQ(v->pageTimer.ticks, ticks) << "a page tick after Stop";
}
}  // namespace
