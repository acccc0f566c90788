// Word layout on the toolkit's own surface: the wrap test sums the widths of
// word parts, so its decisions must be those that measuring the whole text
// would give.
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/layout/WordLayout.h"
#include "tests/engine/ParserFixture.h"

namespace {

class LayoutRealSurfaceTest : public ParserFixture {
protected:
    wxHtml* RealLayout(const std::string& html) {
        MakeRealView(600, 400);
        ViewAbortFlag = 0;
        return Layout(html, 600, 400);
    }
    // One line per element: its kind, box and text.
    static std::vector<std::string> Boxes(const std::vector<PageElement*>& elements) {
        std::vector<std::string> out;
        for (PageElement* e : elements) {
            char box[96];
            snprintf(box, sizeof box, " %g,%g %gx%g", e->x, e->y, e->width, e->height);
            out.push_back(Describe(e) + box);
        }
        return out;
    }
};

const char* const kSamples[] = {
    "AVATAR Wave To. LYT offer fjord", "The quick brown fox jumps over the lazy dog",
    "wwww iiii mmmm .... ,,,, ;;;;", "caf\xE9 na\xEFve \xC6sop \xDF\xFF",
    "a-b/c d--e //f", "VAVAVA TTTT yyyy kkkk",
};

TEST_F(LayoutRealSurfaceTest, JoinedTextMeasuresAsTheSumOfItsParts) {
    MakeRealView(600, 400);
    DrawSurface* dc = view->GetDrawSurface();
    ASSERT_NE(dc, nullptr);
    const FontDesc fonts[] = {
        FontDesc(12, kFontDefault, kFontStyleNormal, kFontWeightNormal),
        FontDesc(12, kFontDefault, kFontStyleNormal, kFontBold),
        FontDesc(12, kFontRoman, kFontItalic, kFontWeightNormal),
        FontDesc(11, kFontModern, kFontStyleNormal, kFontWeightNormal),
        FontDesc(20, kFontSwiss, kFontStyleNormal, kFontBold, true),
    };
    int equal = 0, total = 0;
    for (const FontDesc& font : fonts) {
        dc->SetFont(font);
        for (const char* sample : kSamples) {
            // parts as the wrap test takes them: a word, then " word" ...
            std::string text(sample);
            float sum = 0;
            int parts = 0;
            size_t start = 0;
            while (start < text.size()) {
                size_t next = text.find(' ', start + 1);
                if (next == std::string::npos) next = text.size();
                float w = 0;
                dc->GetTextExtent(text.c_str() + start, (int)(next - start), &w, nullptr);
                sum += w;
                ++parts;
                start = next;
            }
            float whole = 0;
            dc->GetTextExtent(text.c_str(), (int)text.size(), &whole, nullptr);
            // where the layout trusts the sum, it must be exact
            if (WordMeasurer::Slack(dc, parts) == 0)
                EXPECT_EQ(whole, sum) << sample << " size " << font.pointSize;
            else
                EXPECT_LE(std::abs(whole - sum), WordMeasurer::GeneralSlack(parts)) << sample;
            ++total;
            if (whole == sum) ++equal;
        }
    }
    RecordProperty("equalSums", equal);
    RecordProperty("samples", total);
}

TEST_F(LayoutRealSurfaceTest, EveryBreakIsWhereTheWholeTextWouldPutIt) {
    std::string html;
    for (int p = 0; p < 6; ++p) {
        html += "<P>";
        // no hyphens or slashes: every break here is at a blank
        for (int i = 0; i < 120; ++i) {
            int sample = (i + p) % 6;
            if (sample == 4) sample = 0;
            html += std::string(kSamples[sample]).substr(0, 5 + (i * 7 + p) % 20) + " ";
        }
    }
    RealLayout(html);
    DrawSurface* dc = view->GetDrawSurface();
    auto lines = Lines();
    ASSERT_GT(lines.size(), 10u);
    std::vector<TextElement*> texts;
    for (PageLine* line : lines) {
        if (!line->elements.head) continue;
        auto* t = dynamic_cast<TextElement*>(static_cast<PageElement*>(line->elements.tail->data));
        if (t && line->elements.Count() == 1) texts.push_back(t);
    }
    ASSERT_GT(texts.size(), 10u);
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
        TextElement* t = texts[i];
        TextElement* next = texts[i + 1];
        if (next->y <= t->y) continue;
        if (t->text.Text()[t->text.Length() - 1] == ' ') continue;  // a paragraph's last line
        t->SelectFont(dc);
        float w = 0;
        dc->GetTextExtent(t->text.Text(), t->text.Length(), &w, nullptr);
        EXPECT_FLOAT_EQ(w, t->width) << t->text.Text();
        // the line fits, and with the next word it would not have
        EXPECT_LT(4 + w, 580) << t->text.Text();
        std::string nextText = next->text.Text();
        std::string longer = std::string(t->text.Text()) + " " + nextText.substr(0, nextText.find(' '));
        float wl = 0;
        dc->GetTextExtent(longer.c_str(), (int)longer.size(), &wl, nullptr);
        EXPECT_GE(4 + wl, 580) << longer;
    }
}

// Measures every text whole with the toolkit and promises nothing about
// sums: the layout it gives is the one measuring the whole text gives.
class WholeTextSurface : public WxDrawSurface {
public:
    using WxDrawSurface::WxDrawSurface;
    void GetTextExtent(const char* text, int length, float* width, float* height, float* descent) override {
        int n = text ? (length < 0 ? (int)strlen(text) : length) : 0;
        int w = 0, h = 0, d = 0;
        // An empty text has the font's height, as on the view's own surface.
        ToolkitTextExtent(n ? text : "X", n ? n : 1, &w, &h, &d);
        if (width) *width = n ? (float)w : 0;
        if (height) *height = (float)h;
        if (descent) *descent = (float)d;
    }
    bool MeasuresWordsAsSum() override { return false; }
    size_t MeasureAhead(const char*, size_t) override { return 0; }
};

// Words no other part of the process has measured, so that the view's surface
// meets them first in the text ahead of the layout.
class FreshWords {
public:
    explicit FreshWords(unsigned seed) : state_(seed) {}
    std::string Next() {
        static const char* const syllables[] = {"ka", "lo", "Mi", "ne", "TA", "ri", "su", "be", "do", "Vo", "gi",
                                                "ho", "ju", "pe", "qu", "st", "ve", "Wa", "xi", "ze", "\xe9", "\xfc",
                                                "fi", "l'", "AV", "y.", "ow", "Ty"};
        std::string w;
        for (unsigned k = 0, n = 1 + Random(4); k < n; ++k) w += syllables[Random(28)];
        return w;
    }
    std::string Run(int words, const char* joiner = " ") {
        std::string out;
        for (int i = 0; i < words; ++i) out += (i ? joiner : "") + Next();
        return out;
    }
    unsigned Random(unsigned n) { return ((state_ = state_ * 1103515245u + 12345u) >> 8) % n; }

private:
    unsigned state_;
};

// The view's surface measures new words ahead of the layout, many per toolkit
// call; the page must come out exactly as measuring each text whole lays it
// out, wherever the words ahead and the words laid out part ways.
TEST_F(LayoutRealSurfaceTest, MeasuringAheadLaysOutAsMeasuringWholeTexts) {
    FreshWords fresh(20261227);
    auto para = [&](int words) { return "<P>" + fresh.Run(words) + " "; };
    struct Page {
        const char* what;
        std::string html;
        bool grouped = false;  // one font mostly: its new words go to the toolkit in groups
    };
    auto repeat = [&](int times, const std::function<std::string()>& part) {
        std::string out;
        for (int i = 0; i < times; ++i) out += part();
        return out;
    };
    const Page pages[] = {
        {"paragraphs, breaks and items", para(400) + "<BR>" + fresh.Run(50) + "<UL><LI>" + fresh.Run(60) + "<LI>" +
                                             fresh.Run(60) + "</UL><DL><DT>" + fresh.Run(9) + "<DD>" + fresh.Run(70) +
                                             "</DL>" + para(100),
         true},
        {"links", para(10) + repeat(40, [&] { return "<A HREF=\"p.html\">" + fresh.Run(6) + "</A> " + fresh.Run(3) + " "; }),
         true},
        {"tables", "<TABLE BORDER=1>" +
                       repeat(30, [&] { return "<TR><TD>" + fresh.Run(5) + "<TD>" + fresh.Run(7) + "</TD></TR>"; }) +
                       "</TABLE>" + para(10),
         true},
        {"preformatted lines", "<PRE>" + repeat(40, [&] { return fresh.Run(8) + "\n"; }) + "</PRE>" + para(10), true},
        {"font changes in the middle of runs and words",
         para(40) + "<B>" + fresh.Run(30) + "</B> " + fresh.Run(20) + " <I>" + fresh.Run(25) + "</I>" +
             fresh.Run(3) + "<TT>" + fresh.Run(30) + "</TT> <BIG>" + fresh.Run(20) + "</BIG><SMALL>" +
             fresh.Run(20) + "</SMALL> <FONT SIZE=+2>" + fresh.Run(30) + "</FONT> ka<B>lo</B>mi<I>ne</I>su " +
             "<H1>" + fresh.Run(12) + "</H1>" + fresh.Run(40) + "<H3>" + fresh.Run(12) + "</H3>" +
             "<U>" + fresh.Run(20) + "</U> <STRIKE>" + fresh.Run(20) + "</STRIKE> " + fresh.Run(60)},
        {"wraps at '-' and '/'", para(10) + fresh.Run(120, "-") + " " + fresh.Run(120, "/") + " " +
                                     fresh.Run(80, " -") + " " + fresh.Run(80, "/ ") + " " + fresh.Run(60, "--") +
                                     " " + para(30)},
        {"references", para(20) + "caf&eacute;s &amp; " + fresh.Run(20, "&amp;") + " &lt;" + fresh.Run(10) +
                           "&gt; &#233;t&#233; AT&T " + fresh.Run(20, "&nbsp;") + " &unknown; " +
                           fresh.Run(20, "&copy;") + " &" + fresh.Run(40) + " " + para(60)},
        {"preformatted text", para(30) + "<PRE>" + fresh.Run(12) + "\n\t" + fresh.Run(8, "\t") + "\n" +
                                  fresh.Run(30, "  ") + "\n\n" + fresh.Run(200) + "\n</PRE>" + para(60) +
                                  "<PRE>" + fresh.Run(10, "\n") + "</PRE>" + fresh.Run(40)},
        {"long words", para(20) + fresh.Run(6, "") + " " + fresh.Run(30, "") + " " + fresh.Run(80, "") + " " +
                           para(40)},
    };
    for (const Page& page : pages) {
        const std::string& html = page.html;
        SCOPED_TRACE(page.what);
        DestroyView();
        MakeRealView(600, 400);
        WxDrawSurface* real = RealSurface();
        ASSERT_NE(real, nullptr);
        bool together = real->MeasuresWordsTogether();
        // A font's first use measures its probes: the count below is of the
        // page's words alone.
        Layout("<P>fa <A HREF=\"p.html\">fa</A><TABLE><TR><TD>fa</TABLE><PRE>fa\n</PRE>", 600, 400);
        long before = real->ToolkitMeasureCount();
        Layout(html, 600, 400);
        long measures = real->ToolkitMeasureCount() - before;
        std::vector<std::string> got = Boxes(Elements());
        float gotHeight = view->pageHeight;

        wxHtml* other = MakeAnotherView(600, 400);
        other->SetDrawSurface(std::make_unique<WholeTextSurface>(600, 400));
        free(other->documentText);
        other->documentText = strdup(html.c_str());
        ViewAbortFlag = 0;
        other->LayoutDocument(600, 400);
        std::vector<PageElement*> elements;
        for (PointerListNode* n = other->lines->head; n; n = n->next)
            for (PointerListNode* e = static_cast<PageLine*>(n->data)->elements.head; e; e = e->next)
                elements.push_back(static_cast<PageElement*>(e->data));
        std::vector<std::string> want = Boxes(elements);

        ASSERT_GT(want.size(), 10u);
        for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) ASSERT_EQ(got[i], want[i]) << "element " << i;
        EXPECT_EQ(got.size(), want.size());
        EXPECT_EQ(gotHeight, other->pageHeight);
        if (together && page.grouped) {
            // Many new words: they went to the toolkit in groups.
            std::set<std::string> distinct;
            for (size_t i = 0; i < html.size();) {
                size_t end = html.find_first_of(" <>\n", i);
                if (end == std::string::npos) end = html.size();
                if (end > i) distinct.insert(html.substr(i, end - i));
                i = end + 1;
            }
            EXPECT_LT(measures, (long)distinct.size() / 2);
        }
    }
}

}  // namespace

