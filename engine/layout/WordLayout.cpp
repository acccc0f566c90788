// The text layout steps of the parse: placing the collected words, the wrap
// test, line breaks, preformatted line ends and the end of the text.
#include "engine/layout/WordLayout.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "engine/elements/Elements.h"
#include "engine/parser/Entities.h"
#include "engine/parser/HtmlParse.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"
#include "platform/wx/EventYield.h"

// ---------------------------------------------------------------- measuring

TextExtent WordMeasurer::Measure(DrawSurface* dc, const char* text, int length) {
    TextExtent e;
    dc->GetTextExtent(text, length, &e.width, &e.height);
    return e;
}

float WordMeasurer::Slack(DrawSurface* dc, int parts) {
    if (parts <= 1) return 0;
    if (dc->MeasuresWordsAsSum()) return 0;
    return GeneralSlack(parts);
}

// ---------------------------------------------------------------- layout steps

namespace {

// Measures text in the current font and places it at the pen; the pen stays.
TextExtent AddText(HtmlParse& p, const char* text, int length, TextElement** placed = nullptr) {
    wxHtml& v = p.view;
    TextExtent e = WordMeasurer::Measure(p.dc, text, length);
    TextElement* t = new TextElement(&v, v.currentX, v.currentY, e.width, e.height, RefString(text, (unsigned)length));
    t->breakBefore = p.carriedBreak;
    p.carriedBreak = 0;
    v.AddElement(t);
    v.linkHeight = std::max(v.linkHeight, e.height);
    if (placed) *placed = t;
    return e;
}

// Moves the pen to the start of the next line once the ended line is drawn:
// floats the pen has passed give their margins back, drawing stops below the
// window and a printed page breaks. Preformatted lines indent list levels by
// a wider step.
void StartNextLine(HtmlParse& p, int listIndentChars) {
    wxHtml& v = p.view;
    if (v.leftFloatBottom <= v.currentY) {
        v.leftFloat = 0;
        v.leftFloatBottom = 0;
        v.leftMargin = v.baseLeftMargin;
    }
    if (v.rightFloatBottom <= v.currentY) {
        v.rightFloat = 0;
        v.rightFloatBottom = 0;
        v.rightMargin = v.baseRightMargin;
    }
    v.currentY += v.lineHeight;
    v.lineHeight = 0;
    if (!v.leftFloat && v.leftFloatBottom != 0) {
        v.currentY = v.leftFloatBottom + 2;
        v.leftFloatBottom = 0;
    }
    v.currentX = v.leftMargin;
    if (v.listDepth != 0) v.currentX += v.listDepth * listIndentChars * v.charWidth + v.charWidth;
    p.lineStartX = v.currentX;
    if (!v.suppressDrawing && v.currentY > v.scrollY * kScrollUnitPixels + v.clientHeight + 100) {
        v.suppressDrawing = 1;
        v.yielded = 1;
        YieldToEvents();
    }
    if (p.dc != v.GetDrawSurface() && v.currentY > v.clientHeight) {
        p.dc->EndPage();
        p.dc->StartPage();
        v.currentY = 0;
    }
}

}  // namespace

void HtmlParse::ResetMeasure() {
    measuredLength = 0;
    measuredWidth = 0;
    measuredHeight = 0;
    measuredParts = 0;
}

bool HtmlParse::AtLineStart() const {
    return view.currentX == view.leftMargin || view.currentX == lineStartX;
}

bool HtmlParse::BreakBeforePicture(float width) {
    wxHtml& v = view;
    if (v.currentX + width < v.rightMargin || AtLineStart()) return false;
    // Where the wrap test breaks no word, no picture is moved either.
    if (v.preformatted || v.noBreak || v.inTable || v.skipText) return false;
    // A link the picture begins goes along with it; one that already holds
    // something on this line keeps the picture beside that, as its words are.
    PageElement* link = nullptr;
    if (v.openAnchorCount) {
        void* last = nullptr;
        if (!v.lineElements.Last(last) || !static_cast<PageElement*>(last)->IsAnchor()) return false;
        v.lineElements.PopBack(last);
        link = static_cast<PageElement*>(last);
    }
    v.pageWidth = std::max(v.pageWidth, v.currentX);
    v.EndLine(dc);
    v.lineHeight = std::max(v.lineHeight, v.charHeight);
    StartNextLine(*this, 4);
    if (link) {
        link->x = v.currentX;
        link->y = v.currentY;
        v.AddElement(link);
    }
    return true;
}

void HtmlParse::StartLayout() {
    wxHtml& v = view;
    v.currentX = v.currentY = v.leftMargin = v.baseLeftMargin = 4.0f;
    v.rightMargin = v.baseRightMargin = (float)v.clientWidth - 20;
    v.lineHeight = 0;
    v.leftFloat = v.rightFloat = 0;
    v.leftFloatBottom = v.rightFloatBottom = 0;
    v.linkHeight = 0;
    v.lineBreakPending = 0;
    v.suppressDrawing = 0;
    v.pageWidth = v.pageHeight = 0;
    v.fontSize = v.baseFontSize = v.fontSizeN0;
    if (v.plainText) {
        // The size the text is measured in is the size it is drawn in.
        v.fontSize = v.fontSizeN0 - 1;
        v.styleBits = kStyleTeletype;
    } else {
        v.styleBits = 0;
    }
    v.ApplyFont(dc);
    TextExtent x = WordMeasurer::Measure(dc, "X", 1);
    v.charWidth = x.width;
    v.charHeight = x.height;
    lineStartX = v.currentX;
    ResetMeasure();
}

void HtmlParse::PlaceWord() {
    wxHtml& v = view;
    TextExtent e = AddText(*this, word, WordLength());
    v.lineHeight = std::max(v.lineHeight, e.height);
    v.currentX += e.width;
    ResetMeasure();
    // A placed word is gone from the buffer: a tag that starts skipping
    // text next would take what is left there for words it collected.
    word[0] = 0;
}

namespace {

// Tags after which text goes on in the same font: the stretch measured
// ahead runs on past them and ends at any other tag.
bool KeepsTheFont(const char* tag) {
    static const char* const kept[] = {"P", "BR", "LI", "DD", "DT", "TD", "TR", "TABLE"};
    if (*tag == '/') ++tag;
    size_t n = 0;
    while (isalnum((unsigned char)tag[n])) ++n;
    for (const char* k : kept)
        if (strlen(k) == n && strncasecmp(tag, k, n) == 0) return true;
    return false;
}

// What a reference at text (just after its "&") gives to the text ahead,
// read as the scanner reads it. The scanner places the word before a
// reference, and the character it stands for begins the next one: a blank
// goes to *out, then the character (nothing for a reference that gives
// none, the "&" itself for what is no reference). The return value is
// where reading goes on.
const char* AheadReference(const char* text, std::string* out) {
    *out += ' ';
    constexpr int kMaxName = 32;
    char name[kMaxName + 1];
    int n = 0;
    const char* p = text;
    while (*p && *p != ';' && n < kMaxName && tarpa::EntityTextChar((unsigned char)*p, name, n)) name[n++] = *p++;
    name[n] = 0;
    bool terminated = *p == ';';
    int ch = tarpa::ReferenceCharacter(name, terminated);
    if (ch > 0) {
        *out += (char)ch;
    } else if (!terminated && ch < 0) {
        *out += '&';
        return text;
    }
    return terminated ? p + 1 : p;
}

}  // namespace

// The text ahead will be measured word by word; the surface may measure its
// new words ahead, many at a time. It gets the next stretch of the document
// as plain words, up to the next tag that may change the font (references
// become their characters, paragraph and table cell tags blanks), once per
// stretch and font. Where it finds nothing new (a page whose words are
// known), it is asked again only further on, each time further.
void HtmlParse::MeasureAhead() {
    constexpr size_t kAheadBytes = 8192;
    constexpr uintptr_t kMaxSkip = uintptr_t(1) << 20;
    const FontDesc& font = dc->GetFont();
    uintptr_t at = reinterpret_cast<uintptr_t>(scan);
    AheadStretch* stretch = nullptr;
    for (AheadStretch& a : ahead)
        if (a.end != 0 && a.font == font) stretch = &a;
    if (stretch && at >= stretch->start && at < stretch->end) return;
    if (!stretch) {
        stretch = &ahead[aheadNext];
        aheadNext = (aheadNext + 1) % (int)(sizeof ahead / sizeof ahead[0]);
        *stretch = AheadStretch{font, 0, 0, 0};
    }
    aheadText.clear();
    const char* p = scan;
    bool inTag = false;
    while (*p && aheadText.size() < kAheadBytes) {
        char c = *p++;
        if (inTag) {
            inTag = c != '>';
            continue;
        }
        if (c == '<') {
            if (!KeepsTheFont(p)) {
                --p;
                break;
            }
            inTag = true;
            aheadText += ' ';
        } else if (c == '&' && (isalpha((unsigned char)*p) || *p == '#' || *p == '!' || *p == '/')) {
            p = AheadReference(p, &aheadText);
        } else {
            aheadText += c;
        }
    }
    size_t found = dc->MeasureAhead(aheadText.data(), aheadText.size());
    // Only words that were all known tell that the page repeats itself: a
    // stretch cut short by a tag before any word says nothing.
    if (found)
        stretch->skip = 0;
    else if (aheadText.find_first_not_of(" \t\n\r") != std::string::npos)
        stretch->skip = std::min(kMaxSkip, std::max<uintptr_t>(kAheadBytes, stretch->skip * 2));
    stretch->start = at;
    stretch->end = reinterpret_cast<uintptr_t>(p) + stretch->skip;
}

void HtmlParse::WrapTest() {
    wxHtml& v = view;
    int length = WordLength();
    if (measuredLength > length) ResetMeasure();
    // Measure the parts added since the last test and sum them; the sum
    // decides unless it lies within the slack of the margin.
    if (measuredLength < length) {
        MeasureAhead();
        TextExtent e = WordMeasurer::Measure(dc, word + measuredLength, length - measuredLength);
        measuredWidth += e.width;
        measuredHeight = std::max(measuredHeight, e.height);
        measuredParts += 1;
        measuredLength = length;
    }
    float room = v.rightMargin - v.currentX;
    float slack = WordMeasurer::Slack(dc, measuredParts);
    bool fits;
    float h = measuredHeight;
    if (measuredWidth + slack < room) {
        fits = true;
    } else if (measuredWidth - slack >= room) {
        fits = false;
    } else {
        TextExtent e = WordMeasurer::Measure(dc, word, length);
        fits = e.width < room;
        h = e.height;
        // From here on the word's measure is exact.
        measuredWidth = e.width;
        measuredHeight = e.height;
        measuredParts = 1;
    }
    v.lineHeight = std::max(v.lineHeight, h);
    if (fits) return;

    int bp = -1;
    for (int i = length - 1; i >= 0; --i) {
        char c = word[i];
        if (c != ' ' && c != '-' && c != '/') continue;
        if (bp < 0) bp = i;
        // What stands before a blank fitted when that blank was read. What
        // stands before a '-' or '/' may still run past the margin (a long
        // compound word that came last): then an earlier break that leaves a
        // part that fits is taken.
        if (c == ' ' || i == 0 || WordMeasurer::Measure(dc, word, i).width < room) {
            bp = i;
            break;
        }
    }
    if (bp < 1 && AtLineStart()) return;  // placed whole, past the margin

    v.lineBreakPending = 1;
    if (bp >= 0) pendingBreak = word[bp];
    // What stood after the break point is read again on the next line. Bytes
    // a tag handler wrote there cannot be read again: every one of them
    // begins the next line, and the reading goes on after them.
    int cut = bp + 1;
    int k = cut;
    while (k < length && !srcStart[k]) ++k;
    if (bp >= 0 && k == cut) {
        scan = srcEnd[bp];
    } else {
        carryLength = k - cut;
        memcpy(carry, word + cut, (size_t)carryLength);
        scan = k < length ? srcStart[k] : srcEnd[length - 1];
    }
    write = bp >= 0 ? word + bp : word;
    ResetMeasure();
}

// Most wrapped lines keep one dropped character: the elements of a page
// share one string for each.
const RefString& HtmlParse::SharedBreak(char dropped) {
    RefString& shared = sharedBreaks[(unsigned char)dropped];
    if (shared.IsNull()) shared = RefString(dropped);
    return shared;
}

void HtmlParse::KeepBreak(TextElement* placed, char dropped) {
    if (!dropped) return;
    // The element placed last stands just before what was dropped, unless it
    // lies on the other side of a PRE boundary.
    PageElement* last = view.lastElement;
    if (!placed && last && last->IsText() && last->preformatted == (view.preformatted ? 1 : 0))
        placed = static_cast<TextElement*>(last);
    if (placed && placed->breakAfter.IsEmpty())
        placed->breakAfter = SharedBreak(dropped);
    else if (placed)
        placed->breakAfter += dropped;
    else
        carriedBreak = dropped;
}

void HtmlParse::KeepBlankAtLineStart() {
    // Only while nothing has been placed since the break.
    if (blankOwedBy && view.lastElement == blankOwedBy) KeepBreak(blankOwedBy, ' ');
    blankOwedBy = nullptr;
}

void HtmlParse::SkipWhite() {
    while (*scan == ' ' || *scan == '\t' || *scan == '\r' || *scan == '\n') ++scan;
}

void HtmlParse::StripTrailingBlanks() {
    while (write > word && write[-1] == ' ') --write;
}

void HtmlParse::LineBreak() {
    wxHtml& v = view;
    v.pageWidth = std::max(v.pageWidth, v.currentX);
    v.lineBreakPending = 0;
    // A blank right after a '-' or '/' break is skipped with the break.
    bool blankSkipped = !v.plainText && !v.preformatted && (*scan == ' ' || *scan == '\t' || *scan == '\n');
    if (!v.plainText && !v.preformatted) SkipWhite();
    if (!InWord()) write = word;
    char* beforeStrip = write;
    StripTrailingBlanks();
    // Blanks stripped before a '-' or '/' break are dropped text too.
    bool blankStripped = write != beforeStrip;
    float h;
    char dropped = pendingBreak;
    pendingBreak = 0;
    // Words collected while text is skipped stay in the buffer across a tag
    // (the tag that ends the skipping reads them there); a line break places
    // them instead of losing them.
    if (v.skipText && write == word && word[0]) write = word + strnlen(word, kWordSize - 1);
    blankOwedBy = nullptr;
    if (write != word) {
        TextElement* placed = nullptr;
        h = AddText(*this, word, WordLength(), &placed).height;
        if (dropped && dropped != ' ' && blankStripped) KeepBreak(placed, ' ');
        KeepBreak(placed, dropped);
        if (dropped && dropped != ' ' && blankSkipped) KeepBreak(placed, ' ');
        // A break at the '<' of a tag: a blank after the tag is read at the
        // next line's start.
        if (dropped && dropped != ' ' && !blankSkipped && *scan == '<') blankOwedBy = placed;
        write = word;
        word[0] = 0;
    } else {
        if (!v.skipText) KeepBreak(nullptr, dropped);
        h = v.charHeight;
    }
    ResetMeasure();
    v.EndLine(dc);
    v.lineHeight = std::max(v.lineHeight, h);
    StartNextLine(*this, 4);
    if (!v.plainText && !v.preformatted) SkipWhite();
    last = ' ';
    for (int i = 0; i < carryLength; ++i) {
        srcStart[i] = nullptr;
        srcEnd[i] = scan;
        *write++ = carry[i];
        last = carry[i];
    }
    carryLength = 0;
}

void HtmlParse::PreLineEnd() {
    wxHtml& v = view;
    // Preformatted text has no wrap test to measure ahead at.
    if (!v.skipText) MeasureAhead();
    if (!InWord()) write = word;
    float h;
    if (write != word && !v.skipText) {
        TextElement* placed = nullptr;
        TextExtent e = AddText(*this, word, WordLength(), &placed);
        KeepBreak(placed, '\n');
        h = e.height;
        v.currentX += e.width;
    } else {
        if (!v.skipText) KeepBreak(nullptr, '\n');
        h = v.charHeight;
    }
    v.EndLine(dc);
    v.pageWidth = std::max(v.pageWidth, v.currentX);
    v.lineHeight = std::max(v.lineHeight, h);
    write = word;
    ResetMeasure();
    StartNextLine(*this, 8);
}

void HtmlParse::EndOfTextLayout() {
    wxHtml& v = view;
    if (InWord() && write != word && !v.skipText) {
        TextExtent e = AddText(*this, word, WordLength());
        v.currentX += e.width;
        v.lineHeight = std::max(v.lineHeight, e.height);
        v.currentY += v.lineHeight;
        v.pageWidth = std::max(v.pageWidth, v.currentX);
        if (v.leftFloat == 1 && v.leftFloatBottom != 0) {
            v.currentY = v.leftFloatBottom + 2;
            v.leftFloatBottom = 0;
        }
    }
    write = word;
    ResetMeasure();
    v.EndLine(dc);
}

void HtmlParse::FinalStep() {
    wxHtml& v = view;
    v.pageHeight = std::max({v.leftFloatBottom, v.rightFloatBottom, v.currentY});
}
