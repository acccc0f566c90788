// Everything that shapes the flow of text: heading ends, line breaks,
// paragraphs and divisions, lists and their numbering, preformatted text,
// indented blocks, quotes and the phrase tags that only change the style.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "engine/elements/Elements.h"
#include "engine/parser/HtmlParse.h"
#include "engine/tags/BlockTags.h"
#include "engine/tags/ClampedNumbers.h"
#include "engine/tags/TagHandlerBase.h"
#include "engine/tags/TextStyle.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

RefString ListNumberText(int count, int) {
    char text[32];
    snprintf(text, sizeof text, "%g", (double)(uint32_t)count);
    return RefString(text);
}

namespace {

// The list tables have 16 levels; deeper lists still count in listDepth so
// that their ends balance, but share the innermost table entry.
int Level(int depth) { return std::clamp(depth, 0, 15); }

struct Phrase {
    const char* name;
    int bits;
    bool on;
};

const Phrase kPhrases[] = {
    {"STRONG", kStyleBold, true},      {"/STRONG", kStyleBold, false},
    {"I", kStyleItalic, true},         {"CITE", kStyleItalic, true},
    {"DFN", kStyleItalic, true},       {"ADDRESS", kStyleItalic, true},
    {"/I", kStyleItalic, false},       {"/CITE", kStyleItalic, false},
    {"/DFN", kStyleItalic, false},     {"/ADDRESS", kStyleItalic, false},
    {"B", kStyleBold, true},           {"EM", kStyleBold, true},
    {"/B", kStyleBold, false},         {"/EM", kStyleBold, false},
    {"U", kStyleUnderline, true},      {"/U", kStyleUnderline, false},
    {"S", kStyleStrike, true},         {"STRIKE", kStyleStrike, true},
    {"/S", kStyleStrike, false},       {"/STRIKE", kStyleStrike, false},
    {"TT", kStyleTeletype, true},      {"SAMP", kStyleTeletype, true},
    {"XMP", kStyleTeletype, true},     {"LISTING", kStyleTeletype, true},
    {"CODE", kStyleTeletype, true},    {"/TT", kStyleTeletype, false},
    {"/SAMP", kStyleTeletype, false},  {"/XMP", kStyleTeletype, false},
    {"/LISTING", kStyleTeletype, false}, {"/CODE", kStyleTeletype, false},
    {"KBD", kStyleBold | kStyleTeletype, true}, {"/KBD", kStyleBold | kStyleTeletype, false},
};

bool AnyOf(const char* tagText, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (TagIs(tagText, n)) return true;
    return false;
}

// The tag is one of names, alone or with attributes after a blank. An
// indented block whose start tag carried attributes and went unseen would
// have its end tag move the margins out past the page's edge.
bool StartTagOf(const char* tagText, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        size_t length = strlen(n);
        if (TagStarts(tagText, n) && (tagText[length] == 0 || tagText[length] == ' ')) return true;
    }
    return false;
}

// A start tag by its name, with or without attributes (<CODE class=x>): a
// start the handler missed would leave its end tag to undo a style, a size
// or a shift it never made. End tags are taken whole.
bool Names(const char* tagText, const char* name) {
    return name[0] == '/' ? TagIs(tagText, name) : StartTagOf(tagText, {name});
}

class BlockHandler : TagHandlerBase {
public:
    using TagHandlerBase::TagHandlerBase;

    int Run();

private:
    // The element, or in analysis mode the tag text in its place.
    void Emit(PageElement* e) {
        if (v.analysisMode) {
            delete e;
            Raw();
        } else {
            v.AddElement(e);
        }
    }
    void Break() {
        v.pageWidth = std::max(v.pageWidth, v.currentX);
        v.currentY += v.lineHeight;
        v.lineHeight = 0;
        v.currentX = v.leftMargin;
    }
    void ClearFloat() {
        // Below an image the layout has not passed yet; never back up over
        // lines laid out since (list items take no heed of the image).
        if (!v.leftFloat && v.leftFloatBottom != 0) {
            v.currentY = std::max(v.currentY, v.leftFloatBottom);
            v.leftFloatBottom = 0;
        }
        if (!v.leftFloat) v.leftMargin = v.baseLeftMargin;
    }
    bool LineNotEmpty() const { return v.currentX != v.leftMargin; }
    void Indent(float n) {
        v.currentX = v.leftMargin + n * v.charWidth;
        if (v.activeParse) v.activeParse->lineStartX = v.currentX;
    }
    void Style(int bits, bool on) {
        if (on)
            v.styleBits |= bits;
        else
            v.styleBits &= ~bits;
        v.ApplyFont(dc);
        RawInAnalysis();
    }
    void ClearWord() {
        *wordPosition = wordBuffer;
        wordBuffer[0] = 0;
    }
    void BlockIn() {
        v.baseLeftMargin += 50;
        v.baseRightMargin -= 50;
        v.lineBreakPending = 1;
    }
    // An end tag with no block to close would put the text left of the
    // page, where nothing scrolls to it: the margins then stay.
    void BlockOut() {
        if (v.baseLeftMargin >= 50) {
            v.baseLeftMargin -= 50;
            v.baseRightMargin += 50;
        }
        v.lineBreakPending = 1;
    }
    void PutQuote(char c) {
        if (*wordPosition >= wordBuffer && *wordPosition < wordBuffer + HtmlParse::kWordSize - 1) {
            **wordPosition = c;
            ++*wordPosition;
        }
    }
    int InnermostKind() const { return v.listDepth > 0 ? v.listKinds[Level(v.listDepth - 1)] : 0; }

    bool HeadingEnd();
    void LineBreakTag();
    void ParagraphStart(bool isP);
    void ParagraphEnd(bool isP);
    void ListStart(int kind);
    void ListItem();
};

bool BlockHandler::HeadingEnd() {
    bool endTag = TagStarts(tag, "/H") && isdigit((unsigned char)tag[2]);
    if (!v.headingLevel) return false;
    bool implicit = !v.analysisMode && (TagStarts(tag, "BR") || TagStarts(tag, "P ") || TagIs(tag, "P"));
    if (!endTag && !implicit) return false;
    v.PopStyle();
    v.AddElement(new HeadingEndElement(&v, v.currentX, v.currentY, v.headingLevel));
    v.EndLine(dc);
    v.PopStyle();
    v.currentY += 4;
    v.lineBreakPending = 1;
    v.headingLevel = 0;
    return true;
}

void BlockHandler::LineBreakTag() {
    Emit(new LineBreakElement(&v, v.currentX, v.currentY));
    v.EndLine(dc);
    bool clearLeft = false, clearRight = false;
    char* cursor = attributes;
    RefString name, value;
    while (v.NextAttribute(&cursor, &name, &value)) {
        if (strcasecmp(name.Text(), "CLEAR") != 0) continue;
        if (strcasecmp(value.Text(), "LEFT") == 0) {
            clearLeft = true;
            clearRight = false;
        } else if (strcasecmp(value.Text(), "RIGHT") == 0) {
            clearRight = true;
            clearLeft = false;
        } else if (strcasecmp(value.Text(), "ALL") == 0) {
            clearLeft = clearRight = true;
        }
    }
    v.pageWidth = std::max(v.pageWidth, v.currentX);
    // Moves below the float on one side; both margins come back.
    auto clear = [this](float wxHtml::*floatBottom, int wxHtml::*floating) {
        if (v.*floatBottom != 0) v.currentY = std::max(v.currentY, v.*floatBottom);
        v.leftMargin = v.baseLeftMargin;
        v.rightMargin = v.baseRightMargin;
        v.*floatBottom = 0;
        v.*floating = 0;
    };
    if (clearLeft) clear(&wxHtml::leftFloatBottom, &wxHtml::leftFloat);
    if (clearRight) clear(&wxHtml::rightFloatBottom, &wxHtml::rightFloat);
    v.lineBreakPending = 1;
    if (!v.leftFloat && v.leftFloatBottom != 0) {
        v.currentY = std::max(v.currentY + v.lineHeight, v.leftFloatBottom);
        v.leftFloatBottom = 0;
        v.lineBreakPending = 0;
    }
    if (!v.leftFloat) v.leftMargin = v.baseLeftMargin;
    v.currentX = v.leftMargin;
}

void BlockHandler::ParagraphStart(bool isP) {
    v.pageWidth = std::max(v.pageWidth, v.currentX);
    bool twoInARow = v.lastElement && v.lastElement->IsParagraphStart();
    // The last line of a centred or right-aligned paragraph without an end
    // tag ends here, and ends aligned: the alignment goes only after it.
    if (!twoInARow) v.EndLine(dc);
    v.alignRight = 0;
    v.alignCenter = 0;
    if (twoInARow) return;
    if (LineNotEmpty()) v.currentY += v.lineHeight;
    char* cursor = attributes;
    RefString name, value;
    while (v.NextAttribute(&cursor, &name, &value))
        if (strcasecmp(name.Text(), "ALIGN") == 0) ApplyAlignAttribute(v, value);
    ClearFloat();
    v.currentX = v.leftMargin;
    Emit(new ParagraphElement(&v, v.currentX, v.currentY, v.alignCenter, v.alignRight));
    v.EndLine(dc);
    if (isP) v.lineBreakPending = 1;
}

void BlockHandler::ParagraphEnd(bool isP) {
    v.EndLine(dc);
    v.pageWidth = std::max(v.pageWidth, v.currentX);
    if (LineNotEmpty()) {
        v.currentY += v.lineHeight;
        if (isP) v.currentY += v.charHeight;
    }
    ClearFloat();
    v.currentX = v.leftMargin;
    Emit(new ParagraphEndElement(&v, v.currentX, v.currentY));
    v.EndLine(dc);
    v.alignCenter = 0;
    v.alignRight = 0;
}

void BlockHandler::ListStart(int kind) {
    // A list opened inside an item's text: what follows goes below that text.
    if (v.listDepth > 0)
        v.EndLineInText(dc);
    else
        v.EndLine(dc);
    if (kind == 1) {
        v.listNumberType[0] = '1';
        char* cursor = attributes;
        RefString name, value;
        while (v.NextAttribute(&cursor, &name, &value))
            if (strcasecmp(name.Text(), "TYPE") == 0) v.listNumberType[0] = (unsigned char)value.Text()[0];
    }
    if (v.listDepth == 0 && LineNotEmpty()) {
        v.currentY += v.lineHeight;
        v.lineBreakPending = 1;
    }
    Emit(new ListStartElement(&v, v.currentX, v.currentY, kind));
    v.listKinds[Level(v.listDepth)] = kind;
    if (kind == 1) v.listCounters[Level(v.listDepth)] = 0;
    v.listDepth += 1;
}

void BlockHandler::ListItem() {
    v.EndLine(dc);
    char* cursor = attributes;
    RefString name, value;
    while (v.NextAttribute(&cursor, &name, &value)) {
        if (strcasecmp(name.Text(), "TYPE") == 0) {
            v.listNumberType[0] = (unsigned char)value.Text()[0];
        } else if (strcasecmp(name.Text(), "VALUE") == 0) {
            if (v.listDepth > 0) v.listCounters[Level(v.listDepth - 1)] = PageInteger(value.Text());
        }
    }
    v.pageWidth = std::max(v.pageWidth, v.currentX);
    v.currentY += v.lineHeight;
    v.lineHeight = 0;
    Indent(4.0f * v.listDepth);
    int kind = InnermostKind();
    if (kind == 1) {
        int& counter = v.listCounters[Level(v.listDepth - 1)];
        counter = SaturatingAdd(counter, 1);
        char* label = wordBuffer;
        const size_t size = HtmlParse::kWordSize;
        switch (v.listNumberType[0]) {
        case 'A': snprintf(label, size, "%c.  ", (char)(64 + (long long)counter)); break;
        case 'a': snprintf(label, size, "%c.  ", (char)(96 + (long long)counter)); break;
        case 'I': snprintf(label, size, "%s.  ", ListNumberText(counter, 1).Text()); break;
        case 'i': snprintf(label, size, "%s.  ", ListNumberText(counter, 0).Text()); break;
        default: snprintf(label, size, "%d.  ", counter); break;
        }
        float w = 0, h = 0;
        dc->GetTextExtent(label, -1, &w, &h);
        Emit(new NumberedItemElement(&v, v.currentX, v.currentY, w, h, RefString(label)));
        v.lineHeight = std::max(v.lineHeight, h);
        v.currentX += w;
    } else if (kind == 2 || kind == 0) {
        Emit(new BulletItemElement(&v, v.currentX, v.currentY, 15, 0));
        v.currentX += 15;
    } else {
        // MENU and DL items show no mark; the item still starts its line
        // at the indent.
        Emit(new ListItemElement(&v, v.currentX, v.currentY, 0, 0));
    }
    ClearWord();
}

int BlockHandler::Run() {
    bool headingEnded = HeadingEnd();
    if (!headingEnded && TagStarts(tag, "/H") && isdigit((unsigned char)tag[2])) return 1;
    if (headingEnded && TagStarts(tag, "/H")) return 1;

    if (Named("BR")) {
        LineBreakTag();
        return 1;
    }
    if (TagIs(tag, "WBR")) {
        Raw();
        v.lineBreakPending = 1;
        return 1;
    }
    if (TagIs(tag, "NOBR")) {
        Raw();
        v.noBreak = 1;
        return 1;
    }
    if (TagIs(tag, "/NOBR")) {
        Raw();
        v.noBreak = 0;
        return 1;
    }
    bool isP = Named("P ") || TagIs(tag, "P");
    if ((isP || Named("DIV")) && !v.headingLevel) {
        ParagraphStart(isP);
        return 1;
    }
    if (TagIs(tag, "/P") || TagIs(tag, "/DIV")) {
        ParagraphEnd(TagIs(tag, "/P"));
        return 1;
    }
    if (AnyOf(tag, {"/UL", "/OL", "/MENU", "/DIR", "/DL"}) && v.listDepth > 0) {
        v.listDepth -= 1;
        Emit(new ListEndElement(&v, v.currentX, v.currentY, v.listKinds[Level(v.listDepth)]));
        v.EndLine(dc);
        if (v.listDepth == 0) v.currentY += v.charHeight;
        Break();
        return 1;
    }
    if (Named("OL")) return ListStart(1), 1;
    if (Named("UL")) return ListStart(2), 1;
    if (Named("MENU")) return ListStart(3), 1;
    if (Named("DIR")) return ListStart(4), 1;
    // LINK (a head tag of nearly every page) is no list item either.
    if (Named("LI") && !TagIs(tag, "LISTING") && !TagIs(tag, "LINK") && !TagStarts(tag, "LINK ")) {
        if (v.listDepth > 0 && InnermostKind() == 4) {
            v.EndLine(dc);
            Break();
            Indent(4.0f * v.listDepth);
            if (!(v.currentX < v.rightMargin)) v.currentX = v.leftMargin;
            Emit(new ListItemElement(&v, v.currentX, v.currentY, 4.0f * v.listDepth * v.charWidth, v.charHeight));
            ClearWord();
        } else {
            ListItem();
        }
        return 1;
    }
    if (Named("DL")) return ListStart(5), 1;
    if (TagStarts(tag, "DT") || TagStarts(tag, "DD")) {
        v.EndLine(dc);
        v.pageWidth = std::max(v.pageWidth, v.currentX);
        v.currentY += v.lineHeight;
        ClearWord();
        Indent(TagStarts(tag, "DT") ? 4.0f * v.listDepth - 4 : 4.0f * v.listDepth);
        Emit(new DefinitionTagElement(&v, v.currentX, v.currentY, tag));
        return 1;
    }
    if (Named("PRE")) {
        if (LineNotEmpty()) v.lineBreakPending = 1;
        v.preformatted = 1;
        Style(kStyleTeletype, true);
        return 1;
    }
    if (TagIs(tag, "/PRE")) {
        v.lineBreakPending = 1;
        v.preformatted = 0;
        Style(kStyleTeletype, false);
        return 1;
    }
    if (StartTagOf(tag, {"ABSTRACT", "MARGIN", "FOOTNOTE"})) {
        v.EndLine(dc);
        v.PushStyle();
        v.fontSize = v.baseFontSize - 1;
        v.styleBits |= kStyleItalic;
        v.ApplyFont(dc);
        Raw();
        BlockIn();
        return 1;
    }
    if (AnyOf(tag, {"/ABSTRACT", "/MARGIN", "/FOOTNOTE"})) {
        v.EndLine(dc);
        v.PopStyle();
        Raw();
        BlockOut();
        return 1;
    }
    if (StartTagOf(tag, {"NOTE", "BLOCKQUOTE", "QUOTE", "BQ"})) {
        v.EndLine(dc);
        Raw();
        BlockIn();
        return 1;
    }
    if (AnyOf(tag, {"/NOTE", "/BLOCKQUOTE", "/QUOTE", "/BQ"})) {
        Raw();
        BlockOut();
        return 1;
    }
    if (Names(tag, "VAR")) {
        v.fontSize = v.baseFontSize - 1;
        Style(kStyleTeletype, true);
        return 1;
    }
    if (TagIs(tag, "/VAR")) {
        v.fontSize = v.baseFontSize;
        Style(v.preformatted ? 0 : kStyleTeletype, false);
        return 1;
    }
    for (const Phrase& p : kPhrases) {
        if (Names(tag, p.name)) {
            // Preformatted text keeps its fixed font through the end of a
            // code phrase inside it: its columns line up only in that font.
            int bits = !p.on && v.preformatted ? p.bits & ~kStyleTeletype : p.bits;
            Style(bits, p.on);
            return 1;
        }
    }
    if (Names(tag, "Q")) {
        PutQuote(v.quoteDepth == 0 ? '"' : '\'');
        v.quoteDepth += 1;
        return 1;
    }
    if (TagIs(tag, "/Q")) {
        v.quoteDepth -= 1;
        PutQuote(v.quoteDepth == 0 ? '"' : '\'');
        return 1;
    }
    struct Sized {
        const char* name;
        int delta;
        bool bold;
    };
    static const Sized kSized[] = {{"HUGE", 6, true}, {"BIG", 4, true}, {"SMALL", -2, false}, {"TINY", -3, false}};
    for (const Sized& s : kSized) {
        if (Names(tag, s.name)) {
            v.PushStyle();
            v.fontSize = v.baseFontSize + s.delta;
            if (s.bold) {
                Style(kStyleBold, true);
            } else {
                v.ApplyFont(dc);
                RawInAnalysis();
            }
            return 1;
        }
        if (tag[0] == '/' && TagIs(tag + 1, s.name)) {
            v.PopStyle();
            RawInAnalysis();
            return 1;
        }
    }
    if (Names(tag, "SUB") || TagIs(tag, "/SUB") || Names(tag, "SUP") || TagIs(tag, "/SUP")) {
        bool sub = Names(tag, "SUB") || TagIs(tag, "/SUB");
        bool end = tag[0] == '/';
        float shift = (sub ? 0.5f : -0.25f) * v.lineHeight;
        v.currentY += end ? -shift : shift;
        if (end)
            v.fontSize += 4;
        else
            v.fontSize = v.baseFontSize - 4;
        v.ApplyFont(dc);
        RawInAnalysis();
        return 1;
    }
    return headingEnded ? 1 : 0;
}

}  // namespace

int wxHtml::HandleBlockTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText) {
    return BlockHandler(*this, dc, wordPosition, wordBuffer, tagText).Run();
}
