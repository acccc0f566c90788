// Table markup through parse, layout, drawing, repaint, the print pass and
// the writer, on the fixed-metric surface. Each input byte picks one piece
// of table markup (tags with hostile numbers, text, links, images), so the
// fuzzer spends its time on table structure rather than on finding "<TD".
// The first byte picks the window width and the extra passes. Needs a
// display (run under xvfb-run).
#include <cstdint>
#include <string>

#include "fuzz/ViewFuzzToolkit.h"

namespace {

wxHtml* view = nullptr;

const char* const kPieces[] = {
    "<TABLE>", "<TABLE BORDER>", "<TABLE BORDER=3 CELLPADDING=4 CELLSPACING=0>", "<TABLE WIDTH=100%>",
    "<TABLE WIDTH=50>", "<TABLE BORDER=-7 CELLSPACING=-3 CELLPADDING=-9>", "<TABLE WIDTH=2147483647>",
    "</TABLE>", "<TR>", "<TR ALIGN=CENTER VALIGN=BOTTOM>", "</TR>", "<TD>", "<TD COLSPAN=2>",
    "<TD ROWSPAN=3>", "<TD COLSPAN=-5 ROWSPAN=0>", "<TD COLSPAN=1000>", "<TD ROWSPAN=99999>",
    "<TD WIDTH=50%>", "<TD WIDTH=80>", "<TD BGCOLOR=#ff0000>", "<TD BGCOLOR=navy ALIGN=RIGHT VALIGN=TOP>",
    "<TD NOWRAP ALIGN=CENTER>", "</TD>", "<TH>", "</TH>", "<THEAD>", "<CAPTION>", "<CAPTION ALIGN=BOTTOM>",
    "</CAPTION>", "word ", "a much longer sentence that will have to wrap inside a narrow cell ",
    "Supercalifragilisticexpialidocious", "<A HREF=\"x.html\">", "</A>", "<A NAME=n>", "<BR>", "<P>",
    "<P ALIGN=CENTER>", "<CENTER>", "</CENTER>", "<B>", "</B>", "<FONT SIZE=+3>", "</FONT>",
    "<IMG SRC=i.gif WIDTH=300 HEIGHT=20>", "<IMG SRC=i.gif ALIGN=LEFT WIDTH=40 HEIGHT=40>", "<UL><LI>",
    "</UL>", "<PRE>x\n y</PRE>", "<HR>", "<NOBR>", "</NOBR>", "\n", " ", "&amp;", "<TABLE><TR><TD>",
    "</TD></TR></TABLE>",
};
constexpr size_t kPieceCount = sizeof kPieces / sizeof kPieces[0];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    (void)argc;
    view = viewfuzz::StartView((*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    unsigned modes = data[0];
    std::string html;
    for (size_t i = 1; i < size; ++i) html += kPieces[data[i] % kPieceCount];
    view->plainText = 0;
    view->analysisMode = 0;
    const int widths[] = {600, 120, 40, 1000};
    int width = widths[modes & 3];
    viewfuzz::LayOut(view, html, "", width);
    if (modes & 4) {
        // A repaint further down the page.
        view->scrollY = 1;
        view->PaintLines();
    }
    if (modes & 8) viewfuzz::PrintPass(view, width);
    if (modes & 16) {
        RefString generated = view->GetGeneratedHtml();
        (void)generated;
    }
    return 0;
}
