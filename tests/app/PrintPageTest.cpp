// Printing through the main window's Print command to a PostScript file,
// read back with ghostscript: what the window shows is on the paper, its
// words, letters, pictures and frames, whatever the window's width.
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/print.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/app/AppFixture.h"
#include "tests/support/WindowPixels.h"

namespace {

// A4, in points: what the print below asks for.
constexpr int kPaperWidth = 595, kPaperHeight = 842;

// Prints the window's page to out through the Print command, with the
// toolkit's PostScript printer writing a file instead of the dialog.
void PrintToFile(BrowserFrame* f, const std::string& out) {
    wxPrintFactory::SetPrintFactory(new wxNativePrintFactory);
    BrowserFrame::printDialog = [out](wxPrintDialogData* data) {
        data->GetPrintData().SetFilename(out);
        data->GetPrintData().SetPrintMode(wxPRINT_MODE_FILE);
        data->GetPrintData().SetPaperId(wxPAPER_A4);
        data->GetPrintData().SetOrientation(wxPORTRAIT);
        return true;
    };
    std::remove(out.c_str());
    f->OnMenuCommand(kCmdPrint);
}

struct Glyph {
    int page, left, right, baseline;
    std::string c;
};

// A character as ghostscript's text output writes it (a letter beyond
// ASCII as a reference), in UTF-8.
std::string Unescaped(const std::string& c) {
    unsigned code = 0;
    if (sscanf(c.c_str(), "&#x%x;", &code) != 1) {
        if (c == "&amp;") return "&";
        if (c == "&lt;") return "<";
        if (c == "&gt;") return ">";
        if (c == "&quot;") return "\"";
        return c;
    }
    std::string out;
    if (code < 0x80) {
        out += (char)code;
    } else if (code < 0x800) {
        out += (char)(0xC0 | (code >> 6));
        out += (char)(0x80 | (code & 0x3F));
    } else {
        out += (char)(0xE0 | (code >> 12));
        out += (char)(0x80 | ((code >> 6) & 0x3F));
        out += (char)(0x80 | (code & 0x3F));
    }
    return out;
}

// The characters ghostscript draws of a PostScript file, in drawing order,
// with their boxes in points; empty when gs cannot read it.
std::vector<Glyph> Glyphs(const std::string& ps) {
    std::string text = ps + ".txt";
    std::string command = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=txtwrite -dTextFormat=0 -sOutputFile='" + text +
                          "' '" + ps + "' >/dev/null 2>&1";
    std::vector<Glyph> glyphs;
    if (std::system(command.c_str()) != 0) return glyphs;
    int page = 0;
    for (const std::string& line : testsupport::NonEmptyLines(testsupport::ReadFile(text))) {
        if (line.find("<page") != std::string::npos) ++page;
        Glyph g{page, 0, 0, 0, ""};
        int top = 0;
        size_t at = line.find("<char bbox=\"");
        if (at == std::string::npos ||
            sscanf(line.c_str() + at, "<char bbox=\"%d %d %d %d\"", &g.left, &g.baseline, &g.right, &top) != 4)
            continue;
        size_t c = line.find(" c=\"", at);
        size_t end = line.rfind("\"/>");
        if (c != std::string::npos && end != std::string::npos && end > c + 4) g.c = Unescaped(line.substr(c + 4, end - c - 4));
        glyphs.push_back(g);
    }
    return glyphs;
}

// The printed lines of one page, each the characters of one baseline in
// drawing order.
std::vector<std::string> PrintedLines(const std::vector<Glyph>& glyphs) {
    std::vector<std::string> lines;
    const Glyph* before = nullptr;
    for (const Glyph& g : glyphs) {
        if (!before || before->page != g.page || before->baseline != g.baseline) lines.emplace_back();
        lines.back() += g.c;
        before = &g;
    }
    return lines;
}

// The first page of a PostScript file as ghostscript paints it (read from
// its binary PPM).
wxImage PaintedPage(const std::string& ps, int dpi) {
    std::string ppm = ps + ".ppm";
    std::string command = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ppmraw -dFirstPage=1 -dLastPage=1 -r" +
                          std::to_string(dpi) + " -sOutputFile='" + ppm + "' '" + ps + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return wxImage();
    std::string bytes = testsupport::ReadFile(ppm);
    // "P6", width, height and the largest value, with comments between,
    // then one white space byte before the pixels.
    size_t at = 0;
    auto number = [&]() {
        while (at < bytes.size() && (isspace((unsigned char)bytes[at]) || bytes[at] == '#'))
            if (bytes[at] == '#')
                at = bytes.find('\n', at) == std::string::npos ? bytes.size() : bytes.find('\n', at);
            else
                ++at;
        int n = 0;
        while (at < bytes.size() && isdigit((unsigned char)bytes[at])) n = n * 10 + (bytes[at++] - '0');
        return n;
    };
    if (bytes.compare(0, 2, "P6") != 0) return wxImage();
    at = 2;
    int w = number(), h = number(), max = number();
    if (max != 255 || w < 1 || h < 1) return wxImage();
    ++at;
    if (bytes.size() < at + (size_t)w * h * 3) return wxImage();
    wxImage image(w, h);
    memcpy(image.GetData(), bytes.data() + at, (size_t)w * h * 3);
    return image;
}

// How many pixels of the image are close to the colour.
int PixelsOf(const wxImage& image, int r, int g, int b) {
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (std::abs(image.GetRed(x, y) - r) < 40 && std::abs(image.GetGreen(x, y) - g) < 40 &&
                std::abs(image.GetBlue(x, y) - b) < 40)
                ++n;
    return n;
}

}  // namespace

class PrintPage : public AppFixture {
protected:
    // What the toolkit reports goes to the test's output, not to a dialog
    // that would wait for a click.
    void SetUp() override {
        AppFixture::SetUp();
        oldLog = wxLog::SetActiveTarget(new wxLogStderr);
    }
    void TearDown() override {
        AppFixture::TearDown();
        delete wxLog::SetActiveTarget(oldLog);
    }
    wxLog* oldLog = nullptr;
    // A main window whose view is width by height, showing the page laid
    // out for that size.
    BrowserFrame* Show(const std::string& page, int width, int height) {
        BrowserFrame* f = StartBrowser({page});
        testsupport::FlushEvents();
        f->SetClientSize(width, height + 85);
        // Resizing lays the page out again for the new width.
        EXPECT_TRUE(testsupport::PollUntil([&] {
            int w = 0, h = 0;
            f->view->GetClientSize(&w, &h);
            // The view's border takes a few pixels of the frame's client area.
            return w >= width - 8 && f->view->clientWidth == w && f->view->currentURL == URL(page).c_str() &&
                   f->view->layoutDone && !f->view->IsBusy();
        })) << "waited for the page laid out at about " << width << " pixels, the view has " << f->view->clientWidth;
        return f;
    }
    // Prints the page and waits until the file is whole.
    void Print(BrowserFrame* f, const std::string& out) {
        PrintToFile(f, out);
        EXPECT_TRUE(testsupport::PollUntil([&] {
            std::string ps = testsupport::ReadFile(out);
            size_t end = ps.find_last_not_of(" \n");
            return end != std::string::npos && end >= 7 && ps.compare(end - 7, 8, "showpage") == 0;
        })) << "waited for the printed file " << out << " to be whole";
    }
};

TEST_F(PrintPage, AWideWindowPrintsEveryLineWithinThePaper) {
    // Lines as long as the window is wide, each paragraph ending in a word
    // of its own; accented letters among them.
    std::string text = "<H1>Caf\xe9 cr\xe8me br\xfbl\xe9</H1>"
                       "<P>caf\xe9<B>s</B>cr\xe8me<I>s</I>\xc0\xc9\xd6\xdc<B>x</B>\xe0\xe9\xf6\xfc\xdf<I>y</I>";
    for (int i = 0; i < 12; ++i) {
        text += "<P>";
        for (int w = 0; w < 40; ++w) text += "word" + std::to_string(w) + " ";
        text += "na\xefve last" + std::to_string(i) + "\n";
    }
    std::string page = Page("wide.html", text);
    BrowserFrame* f = Show(page, 1240, 700);
    ASSERT_GT(f->view->clientWidth, 1200);
    std::string out = dir + "/wide.ps";
    Print(f, out);
    std::vector<Glyph> glyphs = Glyphs(out);
    ASSERT_GT(glyphs.size(), 500u) << "gs could not read " << out;
    // Nothing is drawn past the paper's right edge.
    int outside = 0;
    for (const Glyph& g : glyphs)
        if ((g.right > kPaperWidth || g.left < 0) && outside++ < 5)
            ADD_FAILURE() << "page " << g.page << ": '" << g.c << "' at " << g.left << ".." << g.right;
    EXPECT_EQ(outside, 0);
    // Along a line each character starts where the one before it ends,
    // accented letters too: they are placed by the widths they print with.
    int misplaced = 0;
    for (size_t k = 1; k < glyphs.size(); ++k) {
        const Glyph &a = glyphs[k - 1], &b = glyphs[k];
        if (a.page != b.page || a.baseline != b.baseline) continue;
        if (std::abs(b.left - a.right) > 2 && misplaced++ < 5)
            ADD_FAILURE() << "'" << b.c << "' starts at " << b.left << ", '" << a.c << "' before it ends at " << a.right;
    }
    EXPECT_EQ(misplaced, 0);
    std::string all;
    for (const std::string& line : PrintedLines(glyphs)) all += line + "\n";
    for (int i = 0; i < 12; ++i) {
        std::string last = "na\xc3\xafve last" + std::to_string(i);
        EXPECT_NE(all.find(last), std::string::npos) << last;
    }
    EXPECT_NE(all.find("Caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"), std::string::npos) << all.substr(0, 300);
}

TEST_F(PrintPage, PicturesPrintFromTheImageCache) {
    wxImage red(60, 40);
    red.SetRGB(wxRect(0, 0, 60, 40), 255, 0, 0);
    ASSERT_TRUE(red.SaveFile(dir + "/red.bmp", wxBITMAP_TYPE_BMP));
    std::string page = Page("pic.html", "<P>before <IMG SRC=\"red.bmp\" WIDTH=120 HEIGHT=80> after");
    BrowserFrame* f = Show(page, 600, 400);
    ASSERT_TRUE(testsupport::PollUntil([&] {
        return f->view->imageQueue.IsEmpty() && PixelsOf(testsupport::WindowPixels(f->view), 255, 0, 0) >= 120 * 80 * 9 / 10;
    })) << "waited for the window to draw its picture";
    std::string out = dir + "/pic.ps";
    Print(f, out);
    wxImage painted = PaintedPage(out, 36);
    ASSERT_TRUE(painted.IsOk()) << "gs could not paint " << out;
    // 120 by 80 screen pixels are 90 by 60 points: at 36 dots per inch
    // some 45 by 30 dots of red.
    EXPECT_GT(PixelsOf(painted, 255, 0, 0), 45 * 30 / 2);
}

TEST_F(PrintPage, AFramesetPrintsItsFrames) {
    Page("left.html", "<BODY BGCOLOR=RED><P>left frame");
    Page("right.html", "<BODY BGCOLOR=BLUE><P>right frame");
    std::string page = Page("frames.html", "<FRAMESET COLS=\"50%,50%\"><FRAME SRC=left.html>"
                                           "<FRAME SRC=right.html></FRAMESET>");
    BrowserFrame* f = Show(page, 600, 400);
    ASSERT_EQ(f->view->isFramesetPage, 1);
    // Each frame shows its own page.
    auto framesShown = [&] {
        if (f->view->childFrames.Count() != 2) return false;
        for (PointerListNode* n = f->view->childFrames.head; n; n = n->next) {
            wxHtml* frame = static_cast<wxHtml*>(n->data);
            if (!frame->layoutDone || frame->IsBusy()) return false;
        }
        wxImage left = testsupport::WindowPixels(static_cast<wxHtml*>(f->view->childFrames.head->data));
        wxImage right = testsupport::WindowPixels(static_cast<wxHtml*>(f->view->childFrames.tail->data));
        return PixelsOf(left, 255, 0, 0) > 250 * 300 && PixelsOf(right, 0, 0, 255) > 250 * 300;
    };
    ASSERT_TRUE(testsupport::PollUntil(framesShown)) << "waited for both frames to show their pages";
    std::string out = dir + "/frames.ps";
    Print(f, out);
    wxImage painted = PaintedPage(out, 36);
    ASSERT_TRUE(painted.IsOk()) << "gs could not paint " << out;
    // Each frame's half of the window, 300 by 400 screen pixels: at 36 dots
    // per inch about 110 by 150 dots.
    EXPECT_GT(PixelsOf(painted, 255, 0, 0), 110 * 150 / 2);
    EXPECT_GT(PixelsOf(painted, 0, 0, 255), 110 * 150 / 2);
}
