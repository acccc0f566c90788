// Text laid out inside a table but in none of its cells: it is shown before
// the table, where it neither covers the table or the text after it nor is
// covered, and the saved page holds it where it was shown.
#include <string>
#include <vector>

#include "engine/parser/ParseHtml.h"
#include "tests/engine/InkBox.h"
#include "tests/support/EventLoop.h"
#include "tests/engine/LoadFixture.h"
#include "tests/engine/WriterRoundTrip.h"

namespace {

class TextBetweenCells : public LoadFixture {
protected:
    void Show(const std::string& html) { ShowOnScreen(html, 500, 400); }
};

struct Word {
    const char* text;
    ink::Kind colour;
};

// Each word in a colour of its own, so that the pixels tell which is where.
const Word kWords[] = {{"first", ink::Red}, {"second", ink::Blue}, {"third", ink::Green}, {"fourth", ink::Black}};

std::string Coloured(int i) {
    static const char* names[] = {"red", "blue", "green", "black"};
    return std::string("<FONT COLOR=") + names[i] + ">" + kWords[i].text + "</FONT>";
}

TEST_F(TextBetweenCells, IsShownBeforeTheTableAndSavedThere) {
    struct Case {
        const char* name;
        std::string html;
        std::vector<int> order;  // the words as they are shown, top to bottom
    } cases[] = {
        {"text around a table nested outside any cell",
         "<TABLE>" + Coloured(0) + "<TABLE>" + Coloured(1) + "</TABLE>" + Coloured(2) + "</TABLE>" + Coloured(3),
         {0, 1, 2, 3}},
        {"text after the last row",
         "<TABLE CELLPADDING=4><TR><TD>" + Coloured(0) + "</TD></TR>" + Coloured(1) + "<BR></TABLE>" + Coloured(2),
         {1, 0, 2}},
        {"text between a cell's nested table's tags",
         "<TABLE><TR><TD>" + Coloured(0) + "<TABLE>" + Coloured(1) + "<BR><TR><TD>" + Coloured(2) +
             "</TABLE></TABLE>" + Coloured(3),
         {0, 1, 2, 3}},
        {"a table between the rows of another",
         "<TABLE><TR><TD>" + Coloured(0) + "</TD></TR><TABLE><TR><TD>" + Coloured(1) + "</TABLE><TR><TD>" +
             Coloured(2) + "</TABLE>" + Coloured(3),
         {1, 0, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string html = "<BODY BGCOLOR=white TEXT=black>" + c.html;
        Show(html);
        // The words' places on the first drawing, a repaint, and the page
        // read back from what Save writes.
        std::vector<int> order[2];
        std::string saved;
        for (int pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE(pass == 0 ? "first drawing" : pass == 1 ? "repaint" : "saved page");
            if (pass == 1) Repaint();
            if (pass == 2) {
                view->WriteDocumentHtml(saved);
                Show(saved);
            }
            wxImage shown = testsupport::WindowPixels(view);
            std::vector<DrawnBox> boxes;
            for (const Word& w : kWords) boxes.push_back(ink::Box(shown, w.colour));
            std::vector<int> found;
            for (size_t i = 0; i < boxes.size(); ++i) {
                if (boxes[i].Empty()) continue;
                for (size_t j = i + 1; j < boxes.size(); ++j)
                    EXPECT_FALSE(ink::Meet(boxes[i], boxes[j]))
                        << kWords[i].text << " " << ink::Describe(boxes[i]) << " and " << kWords[j].text << " "
                        << ink::Describe(boxes[j]);
                found.push_back((int)i);
            }
            // Every word that the page shows stays shown, top to bottom in
            // the same order.
            std::sort(found.begin(), found.end(), [&](int a, int b) { return boxes[a].top < boxes[b].top; });
            if (pass < 2) {
                order[pass] = found;
                EXPECT_EQ(found, c.order);
            } else {
                EXPECT_EQ(found, order[0]) << saved;
            }
            EXPECT_EQ(ink::OverlappingTexts(ink::Texts(view->lines)), "");
        }
        EXPECT_EQ(order[1], order[0]);
        // The saved text holds the words in the order they are shown.
        size_t at = 0;
        for (int i : order[0]) {
            size_t next = saved.find(kWords[i].text, at);
            EXPECT_NE(next, std::string::npos) << kWords[i].text << " out of its place in\n" << saved;
            if (next != std::string::npos) at = next;
        }
        delete frame;
        frame = nullptr;
        view = nullptr;
    }
}

TEST_F(TextBetweenCells, TheSavedPageReadsBackToTheSameContent) {
    // What the project's round-trip check compares: the texts and elements
    // of the page against those of the page its saved HTML lays out.
    ParserMessageHook old = SetParserMessageHook([](const char*) {});
    for (const char* html : {"<TABLE>x<TABLE>y</TABLE>z</TABLE>w", "<TABLE><TR><TD>a</TD></TR>b<BR></TABLE>c",
                             "<TABLE><TR><TD>a<TABLE>b<P>c<TR><TD>d</TABLE>e</TABLE>f"}) {
        SCOPED_TRACE(html);
        MakeView(600, 400);
        free(view->documentText);
        view->documentText = strdup(html);
        view->LayoutDocument(600, 400);
        std::string first = roundtrip::Joined(roundtrip::Content(*view));
        std::string saved;
        view->WriteDocumentHtml(saved);
        free(view->documentText);
        view->documentText = strdup(saved.c_str());
        view->LayoutDocument(600, 400);
        EXPECT_EQ(roundtrip::Joined(roundtrip::Content(*view)), first) << saved;
        delete frame;
        frame = nullptr;
        view = nullptr;
    }
    SetParserMessageHook(old);
}

}  // namespace
