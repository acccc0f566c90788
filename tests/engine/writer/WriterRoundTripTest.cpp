// Reading the regenerated HTML of a page lays out what the page laid out:
// the same texts and the same kinds of elements in the same order, over the
// pages of the tests and the parser's fuzz corpus.
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "engine/parser/ParseHtml.h"
#include "tests/engine/ParserFixture.h"
#include "tests/engine/WriterRoundTrip.h"

namespace {

struct Sample {
    std::string name;
    std::string html;
    unsigned modes;  // as the fuzz target reads its first byte: 1 plain text, 2 analysis, 4 frames
};

std::vector<Sample> Samples() {
    std::vector<Sample> samples = {
        {"paragraphs", "<P>one two three<P ALIGN=CENTER>four</P><DIV>five</DIV>", 0},
        {"styles", "plain <B>bold <I>both</I></B> <U>under</U> <S>strike</S> <TT>tele</TT> <KBD>kbd</KBD>", 0},
        {"fonts", "<FONT SIZE=3 COLOR=RED FACE=\"Lucida Sans\">red</FONT> <FONT COLOR=#FF8000>orange</FONT> back", 0},
        {"headings", "<H1 ALIGN=center>Head</H1>text<H2>Two<BR>broken</H2><H3>three<P>para", 0},
        {"lists", "<UL><LI>a<LI>b<OL><LI>one<LI>two</OL></UL><DIR><LI>d</DIR><DL><DT>t<DD>d</DL><MENU><LI>m</MENU>", 0},
        {"links", "<A NAME=top>top</A> <A HREF=\"x.html\" TARGET=main>x</A> <A HREF=a>a<A HREF=b>b</A> after", 0},
        {"images", "<IMG SRC=a.gif WIDTH=10 HEIGHT=20 ALT=\"an image\" BORDER=0> <IMG SRC=b.gif ALIGN=left>"
                   "<IMG SRC=c.gif ISMAP USEMAP=#m ALIGN=right>", 0},
        {"rules and breaks", "a<HR SIZE=4>b<BR>c<BR CLEAR=all>d<WBR>e<NOBR>f g</NOBR>", 0},
        {"entities", "a &lt;b&gt; &amp; &quot;c&quot; &copy; caf&eacute; &#65;&#x42;", 0},
        {"preformatted", "<PRE>line one\n  indented\n\nafter blank</PRE>after", 0},
        {"plaintext", "before<PLAINTEXT>raw <B>tags</B> stay", 0},
        {"script", "<SCRIPT>if (a<b) document.write('<p><img src=x>')</SCRIPT>after <COMMENT><p>c</COMMENT>z", 0},
        {"marquee", "<MARQUEE BGCOLOR=RED>moving & text</MARQUEE>after", 0},
        {"unknown tags", "<!DOCTYPE html><CENTER>c</CENTER><BLINK>b</BLINK><Q>q</Q><SUB>s</SUB>", 0},
        {"wrapped text", "The quick brown fox jumps over the lazy dog, e-mail and/or web/site text that wraps "
                         "across several lines of the page, again and again and again and again and again.", 0},
        {"tables", "<TABLE BORDER=2 WIDTH=80% CELLPADDING=3><CAPTION>cap</CAPTION><TR ALIGN=right><TH>head"
                   "<TD COLSPAN=2 BGCOLOR=RED>cell <B>bold</B></TD><TR><TD>a<TD NOWRAP>b</TABLE>after", 0},
        {"wsml project", "<WSML TARGET=t><PROJECT BASE=b><PARAM NAME=%x VALUE=y><PAGE HREF=a TITLE=\"A %x\">"
                         "<PAGE HREF=b TITLE=B></PROJECT></WSML>after", 0},
        {"analysis", "<H1>Head</H1><P>text <B>bold</B> and a long line that wraps e-mail around the page width"
                     " more and more words<HR><UL><LI>item</UL><!-- kept -->", 2},
        {"analysis plaintext", "a<PLAINTEXT>b <i>c</i>", 2},
        {"plain text file", "line one\nline two <b>not a tag</b>\n\nthree", 1},
        // Paragraph starts the reader would merge into one when what stood
        // between them is not written or is blanks it skips.
        {"form controls between paragraphs", "<FORM><P><INPUT NAME=a><P><INPUT TYPE=hidden NAME=b><P>x</FORM>", 0},
        {"blank line between paragraphs in a list", "<DL><P><P>\n<P>", 0},
        {"a blank after the end of preformatted text", "<UL><PRE>a</PRE><B> t", 4},
        {"a tab by reference after the end of preformatted text", "<LI><TT><PRE>four</TT></PRE>&#9;tex", 0},
        {"a line feed by reference after the end of preformatted text", "<PRE>four</PRE>&#10;tex", 0},
        {"a control that enters preformatted text between paragraphs",
         "<FORM>a<INPUT NAME=c><P><INPUT TYPE=h<PRE><x NAME=d><P><y >", 0},
        {"preformatted text that a tag begins", "<PRE><DT>ter\xfe<B> R", 0},
        {"raw modes", "<COMMENT>hidden<b>x</b></COMMENT><PLAINTEXT>a <b> c<COMMENT>d</COMMENT>e<NOFRAMES>nf</d>", 4},
        {"analysis: raw text ended by a tag that leaves nothing", "<PLAINTEXT></COMMENT></COMMENT>", 6},
        // Blocks nested until the margins cross: nothing fits a line.
        {"paragraphs apart on a line that holds nothing",
         "<ABSTRACT><NOTE><ABSTRACT><NOTE><ABSTRACT>\xd7<NOTE><FORM><P><INPUT><P>", 0},
        {"a lone slash past the margin ends the page", "<NOTE><ABSTRACT><NOTE><NOTE><ABSTRACT><NOTE><<R>/", 0},
        {"a tag that holds a comment start", "<h!\n-->", 0},
        // A carriage return keeps the '<' from starting a tag as it was read.
        {"a raw tag that holds a tag start", "<R\r<IMG SRC=a>b<S\r<\r!--c>d", 0},
        {"a word before a marquee that cuts a tag short", "four</x<MARQUEE>m</MARQUEE>after", 0},
        {"values that hold a comment start", "<IMG SRC=a!\r--b ALT=c!\r--d><A HREF=e!\r--f TARGET=g!\r--h>i</A>j", 0},
        {"a carriage return given by reference", "AT&amp;T,&#13;A and B&#13;", 0},
        // The text after SMALL is written a size larger than it stood (FONT
        // sizes count from the base size, the writer's from the size before),
        // so a lone '/' that fitted at the end of the line no longer fits.
        {"a lone slash with less room in the regenerated page ends it",
         "<SMALL>a<FONT SIZE=0>bbbbbbbbbbbbbbbbb<R>/", 0},
        {"a lone slash with less room in the regenerated page between two tags",
         "<SMALL>a<FONT SIZE=0>bbbbbbbbbbbbbbbbb<R>/<X>c", 0},
        {"a slash after the blank that follows preformatted text, before a word longer than the line",
         "<UL><PRE>a</PRE><B> /" + std::string(120, 'b'), 0},
        {"a slash after a blank after a slash, before a word longer than the line",
         "<R>/ /" + std::string(120, 'b'), 0},
        {"a lone dash with less room after a blank, before a blank",
         "<SMALL>a<FONT SIZE=0>bbbbbbbbbbbbbbbbb<R> -<I> c", 0},
    };
    // The fuzz corpora of the parser and of the round trip: the first byte
    // picks the modes.
    for (const char* corpus : {"parse_html", "round_trip"}) {
        std::string dir = std::string(TARPA_SOURCE_DIR) + "/fuzz/corpus/" + corpus;
        DIR* d = opendir(dir.c_str());
        if (!d) continue;
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::string bytes = testsupport::ReadFile(dir + "/" + e->d_name);
            if (bytes.empty()) continue;
            unsigned modes = (unsigned char)bytes[0];
            std::string text = bytes.substr(1);
            text = text.substr(0, text.find('\0'));
            samples.push_back({std::string(corpus) + " " + e->d_name, text, modes});
        }
        closedir(d);
    }
    return samples;
}

}  // namespace

class WriterRoundTrip : public ParserFixture {};

TEST_F(WriterRoundTrip, RegeneratedPagesLayOutTheSameContent) {
    ParserMessageHook old = SetParserMessageHook([](const char*) {});
    std::vector<Sample> samples = Samples();
    ASSERT_GT(samples.size(), 20u);
    for (const Sample& s : samples) {
        for (int width : {600, 150}) {
            MakeProbeView(width, 400);
            view->plainText = (s.modes & 1) ? 1 : 0;
            view->analysisMode = (s.modes & 2) ? 1 : 0;
            view->framesEnabled = (s.modes & 4) ? 1 : 0;
            Layout(s.html, width, 400);
            const bool sizes = !(view->plainText && view->analysisMode);
            std::vector<std::string> first = roundtrip::Content(*view, sizes);
            std::string html;
            view->WriteDocumentHtml(html);
            // The regenerated page is HTML, whatever the first one was.
            view->plainText = 0;
            Layout(html, width, 400);
            std::vector<std::string> second = roundtrip::Content(*view, sizes);
            EXPECT_EQ(roundtrip::Joined(second), roundtrip::Joined(first))
                << s.name << " at " << width << "\nregenerated:\n" << html;
            DestroyView();
        }
    }
    SetParserMessageHook(old);
}

// Where the window breaks a line must not change the text the writer gets:
// each page, laid out at every width over a range, holds the words and
// blanks it holds in a window wide enough for it to need no break.
TEST_F(WriterRoundTrip, WrappedPagesKeepTheirWordsApart) {
    struct Case {
        const char* name;
        const char* html;
    } cases[] = {
        {"a slash before an end tag, then a blank", "to the <TT>$CARGO_HOME/log/</TT> directory each"},
        {"a slash before an end tag, then a line feed", "to the <TT>$CARGO_HOME/log/</TT>\ndirectory each"},
        {"a dash before an end tag, then a blank", "the <B>well-known-</B> word and more"},
        {"a slash before two tags, then a blank", "to the <TT><B>$CARGO_HOME/log/</B></TT> directory"},
        {"a slash before a tag that leaves no element, then a tag", "to the <TT>$HOME/log/</TT> <B>directory</B>"},
    };
    for (const Case& c : cases) {
        MakeProbeView(4000, 400);
        Layout(c.html, 4000, 400);
        const std::string wide = roundtrip::Joined(roundtrip::Content(*view));
        DestroyView();
        for (int width = 60; width <= 400; width += 3) {
            MakeProbeView(width, 400);
            Layout(c.html, width, 400);
            EXPECT_EQ(roundtrip::Joined(roundtrip::Content(*view)), wide) << c.name << " at " << width;
            DestroyView();
        }
    }
}

// The pages of documentation met in use: a bold title in a paragraph, bold
// terms in definition lists, links inside and around phrase styles, colours
// and sizes inside links, headings and tables.
TEST_F(WriterRoundTrip, RegeneratedPagesKeepTheStyleOfEveryText) {
    const struct {
        const char* name;
        const char* html;
    } pages[] = {
        {"bold title in a paragraph", "<P><B>Table of Contents</B></P><DL><DT>term<DD>text</DL>after"},
        {"bold terms", "<DL><DT><B>--help</B><DD>shows help<DT><I>file</I> <B>x</B><DD>the file</DL>plain"},
        {"link inside bold", "x <B><A HREF=\"l.html\">link</A></B> y <B>b <A HREF=m>m</A> c</B> d"},
        {"bold inside a link", "x <A HREF=\"l.html\"><B>link</B> more</A> y"},
        {"colour inside a link", "x <A HREF=l><FONT COLOR=RED>red</FONT> blue</A> after <FONT COLOR=GREEN>g</FONT> z"},
        {"sizes", "<SMALL>small <B>bold</B></SMALL> normal <BIG>big</BIG> <FONT SIZE=2>two <FONT SIZE=-1>less</FONT> "
                  "back</FONT> end <SUB>sub</SUB> after"},
        {"headings", "<H1>Head <I>it</I></H1>text <B>b</B><H2><A NAME=x>Named</A> two</H2><H3>three<BR>more</H3>z"},
        {"named anchors", "<A NAME=top>top</A> after <B><A NAME=b>bold name</A></B> end"},
        {"tables", "<TABLE><TR><TH>head <I>i</I><TD><B>bold cell<TD><FONT COLOR=RED>red</TD></TR><TR><TD>plain"
                   "</TABLE>after <B>b</B>"},
        {"preformatted", "<PRE>code <B>bold</B>\n<I>it</I></PRE>after <TT>tt</TT> end"},
        {"code in list items", "<UL><LI><CODE>os</CODE> - <A HREF=a><TT>name</TT></A><LI>next</UL>done"},
        {"styles left open", "<B>bold <P>still <I>both</P><BR>and</I> plain</B> end"},
        {"form controls", "<FORM><B>Name:</B> <INPUT NAME=n> <I>hint</I></FORM>after"},
    };
    for (const auto& p : pages) {
        // Shown as a page is, from the page's own text colour.
        MakeProbeView(600, 400);
        std::string page = p.html;
        view->SetPage(page.data(), 1);
        std::vector<std::string> first = roundtrip::TextStyles(*view);
        std::string html;
        view->WriteDocumentHtml(html);
        view->SetPage(html.data(), 1);
        std::vector<std::string> second = roundtrip::TextStyles(*view);
        EXPECT_EQ(second, first) << p.name << "\nregenerated:\n" << html;
        DestroyView();
    }
}

// A page saved, read again and saved again holds the values, texts and
// sizes the page held, each time: attribute values as the reader took them
// (it decodes no references there), and text sizes under BASEFONT.
TEST_F(WriterRoundTrip, SavedPagesReadBackTheSameValuesTextsAndSizes) {
    const struct {
        const char* name;
        const char* html;
    } pages[] = {
        {"ampersands in values", "<IMG SRC=\"a&b.gif\" ALT=\"a&b\" USEMAP=\"#m&n\"> <A HREF=\"#x&y\">go</A>"
                                 " <A NAME=\"x&y\">there</A> <A HREF=\"q?a=1&amp;b=2\" TARGET=\"t&u\">q</A>"},
        {"quotes in values", "<IMG SRC=a.gif ALT='say \"hi\"'> <A HREF='q\"x.html' TARGET=main>q</A>"
                             " <A NAME=it's>n</A> <IMG SRC=b.gif ALT=\"it's\">"},
        {"brackets and comment starts in values", "<IMG SRC=a.gif ALT=\"1 < 2 > 0\"> <A HREF=\"a!--b\">x</A>"},
        {"base font", "normal <BASEFONT SIZE=5>big <FONT SIZE=2>bigger</FONT> again <BASEFONT SIZE=2>small"
                      " <A HREF=x>link</A> <FONT SIZE=-1>smaller</FONT> <B>bold</B>"},
        {"base font with relative sizes", "<BASEFONT SIZE=+2><SMALL>s</SMALL> <BIG>b</BIG> n <H2>h</H2> after"
                                          " <BASEFONT SIZE=1><FONT SIZE=+3>three</FONT> one"},
        {"anchors without HREF or NAME", "<H2>head <A >a</A> b</H2> c <A TARGET=t>d</A> e <A HREF=\"\">f</A> g"},
        // The blocks written back as raw tags change the reader's size too.
        {"a link end inside an abstract", "a<ABSTRACT>b</A> c <FOOTNOTE>d <B>e</B></FOOTNOTE> f <MARGIN>g</MARGIN>"},
    };
    for (const auto& p : pages) {
        MakeProbeView(600, 400);
        Layout(p.html, 600, 400);
        const std::string first = roundtrip::Joined(roundtrip::Content(*view));
        for (int save = 1; save <= 2; ++save) {
            std::string saved;
            view->WriteDocumentHtml(saved);
            Layout(saved, 600, 400);
            EXPECT_EQ(roundtrip::Joined(roundtrip::Content(*view)), first)
                << p.name << ", save " << save << "\nsaved:\n" << saved;
        }
        DestroyView();
    }
    // A link to a name with an ampersand still finds its name.
    MakeProbeView(600, 400);
    Layout("<A HREF=\"#x&y\">go</A> <A NAME=\"x&y\">there</A>", 600, 400);
    std::string saved;
    view->WriteDocumentHtml(saved);
    Layout(saved, 600, 400);
    EXPECT_NE(view->FindAnchor("x&y"), nullptr) << saved;
    EXPECT_NE(saved.find("href=\"#x&y\""), std::string::npos) << saved;
}
