// Word layout on the toolkit's own surface: the wrap test sums the widths of
// word parts, so its decisions must be those that measuring the whole text
// would give.
#include <cmath>
#include <string>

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

}  // namespace
