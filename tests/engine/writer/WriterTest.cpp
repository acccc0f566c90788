// The regenerated HTML: document frame, style changes, colour values, line
// joins, escaping and what each element kind writes.
#include <gtest/gtest.h>
#include <wx/colour.h>

#include <clocale>
#include <string>

#include "engine/elements/Elements.h"
#include "engine/tables/HtmlTable.h"
#include "engine/view/wxHtml.h"
#include "engine/writer/HtmlWriter.h"
#include "tests/engine/ParserFixture.h"

namespace {

// What the writer puts between "<BODY ...>\n" and "\n</BODY>".
std::string BodyOf(const std::string& html) {
    // Searched without the closing '>' because colours and a background may follow the name. For
    // an empty page the position after ">\n" is also where "\n</BODY>" begins, so the result is
    // the empty string.
    size_t start = html.find("<BODY");
    // A frameset page is written without a body. The marker makes a comparison fail with a
    // readable text instead of cutting at a position that was not found.
    if (start == std::string::npos) return "<no body>";
    start = html.find(">\n", start) + 2;
    size_t end = html.rfind("\n</BODY>");
    return html.substr(start, end - start);
}

}  // namespace

// Output is obtained in two ways: LayoutBody takes a page through the reader and the whole writer,
// while Written writes a single element made by the test, with no page around it.
class Writer : public ParserFixture {
protected:
    std::string Generated() {
        std::string out;
        view->WriteDocumentHtml(out);
        return out;
    }
    // The view stays laid out after the call, so a test can go on using it. The default width
    // leaves the short samples room on one line; tests about wrapping pass a smaller one.
    std::string LayoutBody(const std::string& html, int width = 600) {
        Layout(html, width);
        return BodyOf(Generated());
    }
    // One element written on its own, starting from the view's style.
    std::string Written(PageElement* e) {
        // The writer takes its starting style from the view as it is now, so a test that wants
        // another start must set the view before this call.
        HtmlWriter w(*view);
        e->WriteHtml(w);
        // Takes ownership, so callers pass a new element and keep no pointer to it. The text lives
        // in the writer and is not touched by this.
        delete e;
        return w.out;
    }
};

// The expected texts are whole documents, line feeds included. In the comment case "a-->b" comes
// out as "a-- >b", so that the first "-->" in the output is the one the writer puts at the end.
TEST_F(Writer, DocumentFrame) {
    MakeProbeView();
    struct Case {
        const char* name;
        // A plain function pointer, so the setup lambdas may not capture anything; they reach the
        // view through their parameter.
        void (*setup)(wxHtml&);
        const char* expected;
    } cases[] = {
        {"empty page", [](wxHtml&) {},
         "<HTML>\n<HEAD>\n<TITLE></TITLE>\n</HEAD>\n<BODY>\n\n</BODY>\n</HTML>\n"},
        {"title and comment",
         [](wxHtml& v) {
             v.title = "A<B & \"C\"";
             v.documentComment = "made by hand";
         },
         "<HTML>\n<!-- made by hand -->\n<HEAD>\n<TITLE>A&lt;B &amp; &quot;C&quot;</TITLE>\n</HEAD>\n<BODY>\n\n"
         "</BODY>\n</HTML>\n"},
        {"a comment cannot end early",
         [](wxHtml& v) { v.documentComment = "a-->b"; },
         "<HTML>\n<!-- a-- >b -->\n<HEAD>\n<TITLE></TITLE>\n</HEAD>\n<BODY>\n\n</BODY>\n</HTML>\n"},
        {"body texts in their order",
         [](wxHtml& v) {
             // The fields are set in another order than the attributes come out in: the writer has
             // its own fixed order, from background to alink.
             v.alinkColorName = "#00FF00";
             v.vlinkColorName = "PURPLE";
             v.linkColorName = "BLUE";
             v.textColorName = "BLACK";
             v.bgColorName = "SILVER";
             // A value that holds a double quote is written between single quotes.
             v.backgroundURL = "img/b\"g.gif";
         },
         "<HTML>\n<HEAD>\n<TITLE></TITLE>\n</HEAD>\n<BODY background='img/b\"g.gif' bgcolor=\"SILVER\" "
         "text=\"BLACK\" link=\"BLUE\" vlink=\"PURPLE\" alink=\"#00FF00\">\n\n</BODY>\n</HTML>\n"},
        {"background sound",
         [](wxHtml& v) {
             v.bgSoundURL = "s.wav";
             v.bgSoundLoop = -1;
         },
         "<HTML>\n<HEAD>\n<TITLE></TITLE>\n</HEAD>\n<BODY>\n<BGSOUND src=\"s.wav\" loop=-1>\n\n</BODY>\n</HTML>\n"},
        {"frameset keeps its sound but has no body",
         [](wxHtml& v) {
             // This page gets no BODY tags, so its BGSOUND follows the head directly.
             v.isFramesetPage = 1;
             v.bgSoundURL = "s.wav";
             v.bgSoundLoop = 3;
         },
         "<HTML>\n<HEAD>\n<TITLE></TITLE>\n</HEAD>\n<BGSOUND src=\"s.wav\" loop=3>\n\n</HTML>\n"},
    };
    for (const Case& c : cases) {
        Layout("");
        // The view is shared by all cases, so the texts one case sets are emptied before the next.
        // isFramesetPage is not among the fields reset here, and the case that sets it stands
        // last.
        view->title = "";
        view->documentComment = "";
        view->alinkColorName = view->vlinkColorName = view->linkColorName = "";
        view->textColorName = view->bgColorName = view->backgroundURL = "";
        view->bgSoundURL = "";
        c.setup(*view);
        EXPECT_EQ(Generated(), c.expected) << c.name;
        // The page can be had as an appended std::string or as a returned string object, and both
        // must give the same bytes.
        EXPECT_EQ(std::string(view->GetGeneratedHtml().Text()), c.expected) << c.name;
    }
}

TEST_F(Writer, ColourValues) {
    struct Case {
        unsigned char r, g, b;
        // The expected value includes its quotes: named colours are quoted, the '#' form is not.
        // Every component takes two upper-case hex digits, so (0, 0, 16) is #000010. Yellow, (255,
        // 255, 0), is written as digits.
        const char* value;
    } cases[] = {
        {0, 0, 0, "\"BLACK\""},     {255, 255, 255, "\"WHITE\""}, {255, 0, 0, "\"RED\""},
        {0, 255, 0, "\"GREEN\""},   {0, 0, 255, "\"BLUE\""},      {255, 128, 0, "#FF8000"},
        {0, 0, 16, "#000010"},      {255, 255, 0, "#FFFF00"},     {1, 2, 3, "#010203"},
    };
    for (const Case& c : cases) EXPECT_EQ(HtmlWriter::ColourValue(wxColour(c.r, c.g, c.b)), c.value);
}

TEST_F(Writer, StyleChangesWriteOnlyTheDifference) {
    MakeProbeView();
    wxColour* red = SharedColour(0xFF0000);
    wxColour* black = SharedColour(0);
    struct Style {
        wxColour* colour;
        // The values of bits add up from 1 bold, 2 italic, 4 underline, 8 teletype and 16 strike,
        // so 13 = 1 + 4 + 8 is bold, underlined and teletype.
        int size, family, bits, raw, pre;
    };
    struct Case {
        const char* name;
        // The writer starts in from, and the text element was made in to.
        Style from, to;
        // The tags before the x are the whole change. From bits 2 to 16, italic goes and strike
        // comes, giving "</I><S>". End tags are written in the reverse order of start tags. A size
        // is written as its distance from the base 12, so 10 gives -2 and 14 gives 2.
        const char* expected;
    } cases[] = {
        {"nothing changes", {black, 12, 70, 0, 0, 0}, {black, 12, 70, 0, 0, 0}, "x"},
        {"bold italic to plain", {black, 12, 70, 3, 0, 0}, {black, 12, 70, 0, 0, 0}, "</I></B>x"},
        {"plain to bold underlined teletype", {black, 12, 70, 0, 0, 0}, {black, 12, 70, 13, 0, 0}, "<B><U><TT>x"},
        {"all bits off", {black, 12, 70, 31, 0, 0}, {black, 12, 70, 0, 0, 0}, "</TT></S></U></I></B>x"},
        {"all bits on", {black, 12, 70, 0, 0, 0}, {black, 12, 70, 31, 0, 0}, "<B><I><U><S><TT>x"},
        {"swap italic for strike", {black, 12, 70, 2, 0, 0}, {black, 12, 70, 16, 0, 0}, "</I><S>x"},
        {"colour", {black, 12, 70, 0, 0, 0}, {red, 12, 70, 0, 0, 0}, "<FONT color=\"RED\">x"},
        {"no colour keeps the colour", {black, 12, 70, 0, 0, 0}, {nullptr, 12, 70, 0, 0, 0}, "x"},
        // The reader takes a FONT size from the base size, within seven
        // steps of it: 20 is out of reach, 18 the nearest.
        {"larger", {black, 12, 70, 0, 0, 0}, {black, 20, 70, 0, 0, 0}, "<FONT size=6>x"},
        {"smaller", {black, 12, 70, 0, 0, 0}, {black, 10, 70, 0, 0, 0}, "<FONT size=-2>x"},
        {"back to the base size", {black, 20, 70, 0, 0, 0}, {black, 12, 70, 0, 0, 0}, "<FONT size=0>x"},
        {"a size the reader cannot give stays unwritten", {black, 18, 70, 0, 0, 0}, {black, 20, 70, 0, 0, 0}, "x"},
        {"swiss", {black, 12, 70, 0, 0, 0}, {black, 12, 74, 0, 0, 0}, "<FONT face=\"Lucida Sans\">x"},
        {"roman", {black, 12, 70, 0, 0, 0}, {black, 12, 72, 0, 0, 0}, "<FONT face=\"Times Roman\">x"},
        {"default", {black, 12, 72, 0, 0, 0}, {black, 12, 70, 0, 0, 0}, "<FONT face=\"Arial\">x"},
        {"modern has no face", {black, 12, 70, 0, 0, 0}, {black, 12, 75, 0, 0, 0}, "x"},
        {"raw text on", {black, 12, 70, 0, 0, 0}, {black, 12, 70, 0, 1, 0}, "<PLAINTEXT>x"},
        {"raw text off", {black, 12, 70, 0, 1, 0}, {black, 12, 70, 0, 0, 0}, "</PLAINTEXT>x"},
        {"pre on", {black, 12, 70, 0, 0, 0}, {black, 12, 70, 0, 0, 1}, "<PRE>x"},
        {"pre off", {black, 12, 70, 0, 0, 1}, {black, 12, 70, 0, 0, 0}, "</PRE>x"},
        // PRE inside raw text would be read as a raw tag, so the reader is
        // put into PRE first.
        {"everything, in order", {black, 12, 70, 1, 0, 0}, {red, 14, 74, 2, 1, 1},
         "<FONT color=\"RED\"><FONT face=\"Lucida Sans\"><FONT size=2></B><I><PRE><PLAINTEXT>x"},
        {"pre on inside raw text", {black, 12, 70, 0, 1, 0}, {black, 12, 70, 0, 1, 1}, "</PLAINTEXT><PRE><PLAINTEXT>x"},
    };
    // Styles are set on the view because both the text element and the writer pick up their style
    // from it when they are constructed.
    auto apply = [&](const Style& s) {
        view->textColour = s.colour;
        view->fontSize = s.size;
        view->fontFamily = s.family;
        view->styleBits = s.bits;
        view->rawText = s.raw;
        view->preformatted = s.pre;
    };
    for (const Case& c : cases) {
        // The order matters: the element is made while the view has the new style, then the view
        // is put back to the old one before the writer is made. The other way round, the tags
        // would describe the opposite change.
        apply(c.to);
        TextElement* e = new TextElement(view, 0, 0, 6, 15, "x");
        apply(c.from);
        HtmlWriter w(*view);
        // A written page starts outside raw and preformatted text; these
        // cases start inside.
        EXPECT_EQ(w.rawText, 0);
        EXPECT_EQ(w.preformatted, 0);
        // Unlike the style, these two modes are not taken from the view, so the case's starting
        // state is given to the writer directly.
        w.rawText = c.from.raw;
        w.preformatted = c.from.pre;
        e->WriteHtml(w);
        delete e;
        EXPECT_EQ(w.out, c.expected) << c.name;
        // The view's own style is the writer's starting point, never its store.
        EXPECT_EQ(view->styleBits, c.from.bits) << c.name;
        EXPECT_EQ(view->fontSize, c.from.size) << c.name;
        EXPECT_EQ(view->textColour, c.from.colour) << c.name;
    }
}

TEST_F(Writer, OnlyTheTagsWrittenChangeTheReadersStyle) {
    // A bold link: A does not make the reader bold, so the link's text
    // writes its <B>; the link's end gives back the style from before the
    // link, bold off, as the end tag does when the page is read again.
    EXPECT_EQ(LayoutBody("x <B><A HREF=\"l.html\">link</A></B> y"), "x <A href=\"l.html\"><B>link</A> y");
    // The same output as for the bold put around the link: what counts is the style of each text,
    // not how the tags were nested in the source.
    EXPECT_EQ(LayoutBody("x <A HREF=\"l.html\"><B>link</B></A> y"), "x <A href=\"l.html\"><B>link</A> y");
    // A paragraph's end leaves the reader bold: the text after it ends the
    // bold itself.
    EXPECT_EQ(LayoutBody("<P><B>Title</B></P>text"), "\n<P>\n<B>Title\n</P>\n</B>text");
    // FONT sizes count from the base size.
    EXPECT_EQ(LayoutBody("<FONT SIZE=2>a</FONT>b"), "<FONT size=2>a<FONT size=0>b");
    // The break does not interrupt the italic, so no tags are repeated after it, and the end of
    // the page closes nothing that is still open.
    EXPECT_EQ(LayoutBody("<I>a<BR>b</I>"), "<I>a<BR>\nb");
}

TEST_F(Writer, ModesAreEnteredBeforeTheElementsMadeInThem) {
    // Unlike the style, preformatted and raw text decide how the reader
    // takes what follows: a block that begins or ends with an element that
    // is no text still has its PRE or PLAINTEXT written around it.
    EXPECT_EQ(LayoutBody("<PRE><BR>a  b</PRE><HR>c"), "<PRE><BR>\na  b</PRE>\n<HR size=2>\nc");
    // The hidden texts x and y leave nothing to write, but the B tag met among them is kept as a
    // raw tag. It needs the PLAINTEXT around it, or it would turn on bold when read again.
    EXPECT_EQ(LayoutBody("<COMMENT>x<B>y</COMMENT><P>z"), "<PLAINTEXT><B></PLAINTEXT>\n<P>\nz");
}

TEST_F(Writer, LineJoins) {
    // 100 pixels: the right margin is at 80, so a line holds 12 characters.
    struct Case {
        // In the first case "aaaa bbbb" takes 9 characters and " cccc" would make it 14, more than
        // the 12 that fit, so the line breaks there. The writer has to give back exactly one blank
        // at such a place, and none where a word was broken at a hyphen or slash.
        const char* name;
        const char* html;
        int analysis;
        const char* body;
    } cases[] = {
        {"wrapped between words: one blank", "aaaa bbbb cccc dddd", 0, "aaaa bbbb cccc dddd"},
        {"wrapped at a hyphen", "aaaaaaaa e-mailaddress z", 0, "aaaaaaaa e-mailaddress z"},
        {"wrapped at a slash", "aaaaaaaaaa x/yyyyyyyyyy z", 0, "aaaaaaaaaa x/yyyyyyyyyy z"},
        {"a line break adds no blank", "aaaa<BR>bbbb", 0, "aaaa<BR>\nbbbb"},
        {"a word moved whole is not split", "<B>aaaaaaaaaa</B>bbbbbbbbbbbbbbb z", 0,
         "<B>aaaaaaaaaa</B>bbbbbbbbbbbbbbb z"},
        {"a word cut by references is not split", "aaaaaaaa &lt;b&gt;cccccccccccc z", 0,
         "aaaaaaaa &lt;b&gt;cccccccccccc z"},
        {"analysis mode keeps the wrap's blank", "aaaa bbbb cccc dddd", 1, "aaaa bbbb cccc dddd"},
        {"analysis mode keeps the hyphen", "aaaaaaaa e-mailaddress z", 1, "aaaaaaaa e-mailaddress z"},
        {"analysis mode never glues words across a tag", "aaaaaaaaaa<B> bbbb</B>", 1,
         "aaaaaaaaaa<B> bbbb</B>"},
        {"preformatted lines keep their ends", "<PRE>ab\n\ncd\nef</PRE>", 0, "<TT><PRE>ab\n\ncd\nef"},
    };
    for (const Case& c : cases) {
        MakeProbeView(100, 300);
        // Set between making the view and the layout, because the mode has to be in force while
        // the page is read.
        view->analysisMode = c.analysis;
        Layout(c.html, 100, 300);
        // A sample that stays on one line would give the right text without any join being tried.
        EXPECT_GT(Lines().size(), 1u) << c.name << ": the case must wrap";
        EXPECT_EQ(BodyOf(Generated()), c.body) << c.name << " lines: " << Texts();
        DestroyView();
        view = nullptr;
    }
}

TEST_F(Writer, ParagraphStartsStayApart) {
    // The reader merges a paragraph start into one just before it; where the
    // page kept two, the writer puts a blank the reader keeps between them.
    struct Case {
        const char* name;
        const char* html;
        // The reference &#32; stands for a blank that the reader keeps, whereas it skips a plain
        // one between two paragraph starts. In the last case both appear: the plain blank from the
        // page, then the reference that separates the starts.
        const char* body;
    } cases[] = {
        {"merged on the page stay one", "<P>a<P><P>b", "\n<P>\na\n<P>\nb"},
        {"a control between them is not written", "<FORM><P><INPUT NAME=a><P>x</FORM>",
         "<FORM>\n<P>\n&#32;<P>\nx</FORM>"},
        {"a blank the reader would skip", "<DL><P><P>\n<P>", "\n<DL>\n<P>\n &#32;<P>\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LayoutBody(c.html), c.body) << c.name;
        DestroyView();
        view = nullptr;
    }
}

TEST_F(Writer, ALoneBreakCharacterAfterAnElementIsPlacedByReference) {
    // The reader cuts a word of nothing but a '-' or '/' that does not fit
    // after another element at that character, which travels on to the next
    // text, past the elements between; the regenerated page may give it less
    // room than the page did. A reference that gives nothing places the
    // word before the line end or a tag tries it.
    struct Case {
        const char* name;
        const char* html;
        int width;
        // &#0; yields no character but ends the word before it. Where a blank follows anyway,
        // &#32; does both jobs, so " / x" becomes " /&#32;x" with a single reference. A word with
        // other characters before the slash gets none, even when it is longer than the line.
        const char* body;
    };
    const Case cases[] = {
        {"past the margin at the end", "<IMG SRC=a.gif WIDTH=90 HEIGHT=9>/", 100,
         "<IMG src=\"a.gif\" width=90 height=9 align=top alt=\"a.gif\">/&#0;"},
        {"within the margin at the end", "<IMG SRC=a.gif WIDTH=9 HEIGHT=9>/", 100,
         "<IMG src=\"a.gif\" width=9 height=9 align=top alt=\"a.gif\">/&#0;"},
        {"before a tag", "<IMG SRC=a.gif WIDTH=9 HEIGHT=9> -<BR>x", 100,
         "<IMG src=\"a.gif\" width=9 height=9 align=top alt=\"a.gif\"> -&#0;<BR>\nx"},
        {"before a blank", "<IMG SRC=a.gif WIDTH=9 HEIGHT=9>-<B> x</B>", 100,
         "<IMG src=\"a.gif\" width=9 height=9 align=top alt=\"a.gif\">-&#0;<B> x"},
        {"with a blank after it", "<IMG SRC=a.gif WIDTH=9 HEIGHT=9> / x", 100,
         "<IMG src=\"a.gif\" width=9 height=9 align=top alt=\"a.gif\"> /&#32;x"},
        {"after text and a blank", "a<B> -x</B>", 100, "a<B> -&#0;x"},
        // The reader begins a word afresh after each reference.
        {"again after the blank given by reference", "<IMG SRC=a.gif WIDTH=9 HEIGHT=9>/ /x", 100,
         "<IMG src=\"a.gif\" width=9 height=9 align=top alt=\"a.gif\">/&#32;/&#0;x"},
        // The character joins the text after it as it stood.
        {"before text", "<IMG SRC=a.gif WIDTH=9 HEIGHT=9>/<B>x</B>", 100,
         "<IMG src=\"a.gif\" width=9 height=9 align=top alt=\"a.gif\">/<B>x"},
        {"with text before the cut", "aaaaaaaaaaaaaaaaaaaa/", 100, "aaaaaaaaaaaaaaaaaaaa/"},
        {"at the start of the page", "-", 100, "-"},
        // The reader does not wrap inside a table.
        {"in a table cell", "<TABLE><TR><TD>-</TD></TR></TABLE>", 100,
         "\n<TABLE>\n<TR>\n<TD>-</TD>\n</TR>\n</TABLE>\n"},
    };
    // The cases run in the same view, laid out anew by each call, so the order of the cases must
    // not matter to the result.
    for (const Case& c : cases) EXPECT_EQ(LayoutBody(c.html, c.width), c.body) << c.name;
}

TEST_F(Writer, TextAndValuesAreEscaped) {
    // The reader turns the references into characters and the writer turns them back, so the text
    // returns as it was given.
    EXPECT_EQ(LayoutBody("a &lt;b&gt; &amp; &quot;c&quot;"), "a &lt;b&gt; &amp; &quot;c&quot;");
    // Bytes above 127 stand as they are.
    EXPECT_EQ(LayoutBody("caf\xe9"), "caf\xe9");
    // The element's constructor is given just a position and a size, so its text and colours have
    // to be on the view beforehand. The view itself is left over from the layouts above.
    view->marqueeText = "<go & \"stop\">";
    view->marqueeBgColor = "RED";
    view->marqueeTextColor = "a\"b";
    // Shows the two ways of escaping side by side: a quote in the text becomes &quot;, while a
    // quote in a value is left alone and the value is put between single quotes.
    EXPECT_EQ(Written(new MarqueeElement(view, 0, 0, 10, 10)),
              "\n<MARQUEE bgcolor=\"RED\" fgcolor='a\"b'>&lt;go &amp; &quot;stop&quot;&gt;</MARQUEE>\n");
}

TEST_F(Writer, ImageAttributes) {
    MakeProbeView();
    struct Case {
        const char* name;
        // The size is written only when both numbers are given: 10 by 20 gives width and height,
        // 10 by 0 and 0 by 5 give neither.
        float width, height;
        const char* alt;
        const char* src;
        const char* dynSrc;
        // The loop count belongs to dynSrc: it is 1 in the cases without a video and is not
        // written there, while the video case writes its -1.
        int loop, isMap;
        const char* useMap;
        // The codes 1 to 5 are top, middle, bottom, left and right; 0 and the unknown 6 are both
        // written as none. A border of -1 means not given, which is different from 0, which is
        // written.
        int align, border;
        // Values stand between double quotes, between single quotes if they hold a double one, and
        // without quotes if they hold both kinds and no blank. A carriage return after '<' keeps
        // the reader from seeing a tag start inside the value.
        const char* expected;
    } cases[] = {
        {"plain", 0, 0, "", "a.gif", "", 1, 0, "", 0, -1, "<IMG src=\"a.gif\" align=none alt=\"\">"},
        {"sized", 10, 20, "a", "a.gif", "", 1, 0, "", 1, -1,
         "<IMG src=\"a.gif\" width=10 height=20 align=top alt=\"a\">"},
        {"width without height", 10, 0, "a", "a.gif", "", 1, 0, "", 2, -1, "<IMG src=\"a.gif\" align=middle alt=\"a\">"},
        {"height without width", 0, 5, "a", "a.gif", "", 1, 0, "", 3, -1, "<IMG src=\"a.gif\" align=bottom alt=\"a\">"},
        {"border 0", 0, 0, "a", "a.gif", "", 1, 0, "", 4, 0, "<IMG src=\"a.gif\" border=0 align=left alt=\"a\">"},
        {"map", 0, 0, "a", "a.gif", "", 1, 1, "#m", 5, 2,
         "<IMG src=\"a.gif\" border=2 usemap=\"#m\" ismap align=right alt=\"a\">"},
        {"video", 0, 0, "a", "a.gif", "v.avi", -1, 0, "", 6, -1,
         "<IMG src=\"a.gif\" dynsrc=\"v.avi\" loop=-1 align=none alt=\"a\">"},
        {"quotes and brackets", 0, 0, "say \"<hi>\" & go", "a\"b<c.gif", "", 1, 0, "", 0, -1,
         "<IMG src='a\"b<\rc.gif' align=none alt='say \"<\rhi>\" & go'>"},
        // The reader takes values as they stand, so they are written so.
        {"ampersands and references", 0, 0, "a&b &amp; c", "x.gif?a=1&b=2", "", 1, 0, "#m&n", 0, -1,
         "<IMG src=\"x.gif?a=1&b=2\" usemap=\"#m&n\" align=none alt=\"a&b &amp; c\">"},
        {"both quotes without a blank", 0, 0, "it's\"", "a.gif", "", 1, 0, "", 0, -1,
         "<IMG src=\"a.gif\" align=none alt=it's\">"},
    };
    for (const Case& c : cases) {
        // The fields of Case are passed in the order of the constructor's parameters. Many of them
        // are plain numbers, so two swapped by mistake would still compile.
        EXPECT_EQ(Written(new ImageElement(view, 0, 0, c.width, c.height, c.alt, c.src, c.dynSrc, c.loop, c.isMap,
                                           c.useMap, c.align, c.border)),
                  c.expected)
            << c.name;
    }
}

TEST_F(Writer, AnchorAttributes) {
    MakeProbeView();
    struct Case {
        const char* href;
        // An empty target is left out. A plain word such as main is written without quotes, but a
        // blank inside it or a quote at its start makes the writer quote it.
        const char* target;
        // Decides what the first string means: 0 writes it as href, 1 as name. The target comes
        // before either of them.
        int isName;
        const char* expected;
    } cases[] = {
        {"a.html", "", 0, "<A href=\"a.html\">"},
        {"a.html", "main", 0, "<A target=main href=\"a.html\">"},
        {"top", "", 1, "<A name=\"top\">"},
        {"top", "main", 1, "<A target=main name=\"top\">"},
        {"a\"b.html", "my frame", 0, "<A target=\"my frame\" href='a\"b.html'>"},
        {"x\"y", "", 1, "<A name='x\"y'>"},
        {"#x&y", "", 0, "<A href=\"#x&y\">"},
        {"x&y", "", 1, "<A name=\"x&y\">"},
        {"a.html", "'top", 0, "<A target=\"'top\" href=\"a.html\">"},
    };
    for (const Case& c : cases) EXPECT_EQ(Written(new AnchorElement(view, 0, 0, c.href, c.target, c.isName)), c.expected);
    // A page link has a class of its own but is written as an ordinary link, so that the saved
    // page is plain HTML.
    EXPECT_EQ(Written(new PageLinkElement(view, 0, 0, "p.wsml", "", 0)), "<A href=\"p.wsml\">");
    EXPECT_EQ(Written(new AnchorEndElement(view, 0, 0)), "</A>");
    // Links made, written and deleted outside a layout must not leave the view counting an anchor
    // as open.
    EXPECT_EQ(view->openAnchorCount, 0);
}

TEST_F(Writer, BlockKinds) {
    MakeProbeView();
    struct Case {
        const char* name;
        // Elements need the view, which does not exist when the table is written down, so each
        // case holds a function that makes its element later. The lambdas name PageElement* as
        // their return type because a function pointer converts only when the types match exactly.
        PageElement* (*make)(wxHtml*);
        // The line feeds belong to the elements. An unknown list kind, 9, keeps its line feed but
        // gets no tag. What the reader works out itself is not written: the "3.  " of the numbered
        // item and the rule's width of 100 do not appear. Form controls write nothing at all.
        const char* expected;
    } cases[] = {
        {"raw tag", [](wxHtml* v) -> PageElement* { return new RawTagElement(v, 0, 0, "CENTER"); }, "<CENTER>"},
        // The reader drops carriage returns anywhere; one keeps a comment start
        // or a tag start inside the tag's text from being read as one.
        {"raw tag holding a comment start", [](wxHtml* v) -> PageElement* { return new RawTagElement(v, 0, 0, "h!--x"); },
         "<h!\r--x>"},
        {"raw tag holding a tag start", [](wxHtml* v) -> PageElement* { return new RawTagElement(v, 0, 0, "a<b"); },
         "<a<\rb>"},
        {"rule", [](wxHtml* v) -> PageElement* { return new RuleElement(v, 0, 0, 100, 4); }, "\n<HR size=4>\n"},
        {"list start", [](wxHtml* v) -> PageElement* { return new ListStartElement(v, 0, 0, kListUL); }, "\n<UL>"},
        {"list start of no kind", [](wxHtml* v) -> PageElement* { return new ListStartElement(v, 0, 0, 9); }, "\n"},
        {"list end", [](wxHtml* v) -> PageElement* { return new ListEndElement(v, 0, 0, kListDL); }, "\n</DL>\n"},
        {"numbered item", [](wxHtml* v) -> PageElement* { return new NumberedItemElement(v, 0, 0, 1, 1, "3.  "); },
         "\n<LI>"},
        {"bullet", [](wxHtml* v) -> PageElement* { return new BulletItemElement(v, 0, 0, 15, 0); }, "\n<LI>"},
        {"line break", [](wxHtml* v) -> PageElement* { return new LineBreakElement(v, 0, 0); }, "<BR>\n"},
        {"paragraph", [](wxHtml* v) -> PageElement* { return new ParagraphElement(v, 0, 0, 0, 0); }, "\n<P>\n"},
        {"centred paragraph", [](wxHtml* v) -> PageElement* { return new ParagraphElement(v, 0, 0, 1, 0); },
         "\n<P align=center>\n"},
        {"right paragraph", [](wxHtml* v) -> PageElement* { return new ParagraphElement(v, 0, 0, 0, 1); },
         "\n<P align=right>\n"},
        {"paragraph end", [](wxHtml* v) -> PageElement* { return new ParagraphEndElement(v, 0, 0); }, "\n</P>\n"},
        {"heading", [](wxHtml* v) -> PageElement* { return new HeadingElement(v, 0, 0, 2, "center"); },
         "\n<H2 align=center>"},
        {"heading end", [](wxHtml* v) -> PageElement* { return new HeadingEndElement(v, 0, 0, 2); }, "</H2>\n"},
        {"form control", [](wxHtml* v) -> PageElement* { return new FormControlElement(v, 0, 0, 1, 1, nullptr); }, ""},
        {"hidden control", [](wxHtml* v) -> PageElement* { return new HiddenControlElement(v, 0, 0, nullptr); }, ""},
        {"empty text", [](wxHtml* v) -> PageElement* { return new TextElement(v, 0, 0, 0, 0, ""); }, ""},
    };
    // Written deletes the element that make returns, so nothing is left over between the cases.
    for (const Case& c : cases) EXPECT_EQ(Written(c.make(view)), c.expected) << c.name;
}

TEST_F(Writer, NumbersIgnoreTheLocale) {
    MakeProbeView();
    const char* old = setlocale(LC_NUMERIC, nullptr);
    // Copied because the string setlocale returns may be overwritten by the next call.
    std::string saved = old ? old : "C";
    // A decimal comma locale, when the machine has one.
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    HtmlWriter w(*view);
    // With a decimal comma in force, the C library's number formatting would give "2,5" here,
    // which is no number to an HTML reader.
    w.AppendNumber(2.5);
    w.Append(' ');
    w.AppendNumber(1234567);
    w.Append(' ');
    w.AppendNumber(-8);
    w.Append(' ');
    // A round million would turn into 1e+06 with six significant digits. Whole numbers have to
    // keep all their digits; of the values here just 1234567.5, which has a fraction, takes the
    // short form.
    w.AppendNumber(1e6);
    w.Append(' ');
    w.AppendNumber(-2500000);
    w.Append(' ');
    w.AppendNumber(1234567.5);
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    setlocale(LC_NUMERIC, saved.c_str());
    // Whole numbers with all their digits, which the reader reads back.
    EXPECT_EQ(w.out, "2.5 1234567 -8 1000000 -2500000 1.23457e+06");
}

TEST_F(Writer, SaveGeneratedHtmlWritesTheRegeneratedPage) {
    Layout("<H1>Head</H1><P>text");
    std::string dir = testsupport::MakeTempDir("writer");
    std::string file = dir + "/out.html";
    // Stops the test if the file could not be saved, as there would be nothing to compare.
    ASSERT_EQ(view->SaveGeneratedHtml(file.c_str()), 1);
    // The page is written a second time for this comparison, so it also shows that writing leaves
    // the page unchanged.
    EXPECT_EQ(testsupport::ReadFile(file), Generated());
    // Guards the comparison above, which two empty texts would pass as well.
    EXPECT_NE(Generated().find("<H1>Head</H1>\n"), std::string::npos) << Generated();
}

TEST_F(Writer, Tables) {
    struct Case {
        const char* name;
        const char* html;
        // End tags missing in the source are written, and BORDER without a value becomes border=1.
        // A cellspacing of 0 is written, so it is told apart from one not given. Captions go
        // before the rows wherever they stood in the source. With several captions, the
        // ALIGN=bottom of the second is not written.
        const char* body;
    } cases[] = {
        {"plain", "<TABLE><TR><TD>a</TD></TR></TABLE>", "\n<TABLE>\n<TR>\n<TD>a</TD>\n</TR>\n</TABLE>\n"},
        {"border without a value", "<TABLE BORDER WIDTH=50%><TR><TD>a</TABLE>",
         "\n<TABLE width=50% border=1>\n<TR>\n<TD>a</TD>\n</TR>\n</TABLE>\n"},
        {"header, spans, colour, column width and caption",
         "<TABLE CELLPADDING=4 CELLSPACING=0><TR VALIGN=top><TH>h<TD COLSPAN=2 ROWSPAN=3 BGCOLOR=\"#FF0000\" NOWRAP>c"
         "<TR><TD WIDTH=40>w</TD><CAPTION ALIGN=bottom>cap</CAPTION></TABLE>",
         // Cells take their row's alignment, and every cell of a column its width.
         "\n<TABLE cellpadding=4 cellspacing=0>\n<CAPTION align=bottom>cap</CAPTION>\n<TR valign=top>\n<TH"
         " align=center valign=top width=40>h</TH>\n<TD valign=top colspan=2 rowspan=3 bgcolor=\"#FF0000\" nowrap>c"
         "</TD>\n</TR>\n<TR>\n<TD width=40>w</TD>\n</TR>\n</TABLE>\n"},
        {"width of a million and more", "<TABLE WIDTH=1234567><TR><TD WIDTH=1000000>a</TABLE>",
         "\n<TABLE width=1234567>\n<TR>\n<TD width=1000000>a</TD>\n</TR>\n</TABLE>\n"},
        {"several captions", "<TABLE><CAPTION>c1</CAPTION><CAPTION ALIGN=bottom>c2</CAPTION><CAPTION>c3</CAPTION>"
                             "<TR><TD>a</TABLE>",
         "\n<TABLE>\n<CAPTION>c1</CAPTION>\n<CAPTION>c2</CAPTION>\n<CAPTION>c3</CAPTION>\n<TR>\n<TD>a</TD>\n</TR>"
         "\n</TABLE>\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LayoutBody(c.html), c.body) << c.name;
        DestroyView();
    }
}

// The saved page read again gives the table the values and captions it had.
TEST_F(Writer, SavedTablesReadBackTheirWidthsAndCaptions) {
    // The width is over a million on purpose: shortened to 2e+06 it would not be the same digits
    // for the reader to take back.
    Layout("<TABLE WIDTH=2000000><CAPTION>c1</CAPTION><CAPTION>c2</CAPTION><TR><TD>a</TABLE>");
    std::string saved = Generated();
    Layout(saved);
    // Looked up after the second layout, because the table wanted is the one made from the saved
    // text.
    const HtmlTable* table = nullptr;
    // Keeps the last table found; the sample holds a single one, so it is that one.
    for (PageElement* e : Elements())
        if (auto* t = dynamic_cast<TableElement*>(e)) table = t->table;
    ASSERT_NE(table, nullptr) << saved;
    EXPECT_EQ(table->widthAttr, 2000000) << saved;
    EXPECT_EQ(table->captionStarts.size(), 2u) << saved;
    std::string again = Generated();
    // Saving the page that was read back must give the same tags again, with both captions in
    // their order and ahead of the first row.
    EXPECT_NE(again.find("<TABLE width=2000000>\n<CAPTION>c1</CAPTION>\n<CAPTION>c2</CAPTION>\n<TR>"),
              std::string::npos)
        << again;
}
