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

// One handler is built for each tag and keeps nothing afterwards: margins, pen position, list
// depth and style all live in the view. Run first lets the tag end an open heading, then goes
// through kTags, whose rows name a member and the argument to call it with. That way one member
// can serve several tags, or both a start and its end. Members that place elements read the pen
// from the view, so they must move it before they build the element.
class BlockHandler : TagHandlerBase {
public:
    using TagHandlerBase::TagHandlerBase;

    int Run();

private:
    using Row = TagRow<BlockHandler>;
    // Each row holds the tag text, how strictly it must match, the member and its argument. BIG,
    // for example, calls SizeOpen with 4 and TINY calls it with -3.
    static const Row kTags[];

    // The members the table names: each takes its row's argument and
    // returns 0 when it declines the tag.
    int LineBreak(int);
    int WordBreak(int);
    int NoBreak(int on);
    int Paragraph(int isP);
    int ParagraphClose(int isP);
    int ListClose(int);
    // The kind is 1 for OL, 2 for UL, 3 for MENU, 4 for DIR and 5 for DL. It is kept in listKinds
    // and decides later how an LI inside the list is drawn.
    int ListOpen(int kind);
    int Item(int);
    int Definition(int isTerm);
    int Pre(int on);
    int AsideOpen(int);
    int AsideClose(int);
    int QuoteBlockOpen(int);
    int QuoteBlockClose(int);
    int Var(int on);
    int StyleOn(int bits);
    int StyleOff(int bits);
    int Quote(int open);
    int SizeOpen(int delta);
    int SizeClose(int);
    int Shift(int sub);

    // The element, or in analysis mode the tag text in its place.
    void Emit(PageElement* e) {
        // Emit owns the element it is given. Analysis mode deletes it at once, so a caller must
        // not use the pointer afterwards.
        if (v.analysisMode) {
            delete e;
            Raw();
        } else {
            v.AddElement(e);
        }
    }
    // Moves the pen down immediately, unlike lineBreakPending, which only leaves a request in the
    // view. The page width has to be taken before currentX returns to the margin, or the extent of
    // the finished line is lost.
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
            // Zero means no image is left to pass, so a later call does not move the pen for the
            // same image again.
            v.leftFloatBottom = 0;
        }
        // While an image still floats at the left, leftMargin stays as it is, since the text
        // beside the image depends on it.
        if (!v.leftFloat) v.leftMargin = v.baseLeftMargin;
    }
    // Judged by the pen alone: a line whose pen was moved in by Indent counts as not empty even
    // before it has text.
    bool LineNotEmpty() const { return v.currentX != v.leftMargin; }
    // The indent is counted in character widths from the current left margin: n = 8 at a charWidth
    // of 7 puts the pen 56 to the right. A running parse is told the new start of the line as
    // well; activeParse may be null.
    void Indent(float n) {
        v.currentX = v.leftMargin + n * v.charWidth;
        if (v.activeParse) v.activeParse->lineStartX = v.currentX;
    }
    // Bits are switched on and off directly, with no stack behind them. Tags that must bring back
    // an earlier font use PushStyle and PopStyle instead. The font is applied even when bits is 0,
    // which Var relies on to put a new size into effect.
    void Style(int bits, bool on) {
        if (on)
            v.styleBits |= bits;
        else
            v.styleBits &= ~bits;
        v.ApplyFont(dc);
        RawInAnalysis();
    }
    // Both steps belong together: the write position goes back to the start, and the terminator
    // makes the buffer read as an empty word.
    void ClearWord() {
        *wordPosition = wordBuffer;
        wordBuffer[0] = 0;
    }
    // Narrows the page by 50 on both sides. Only the base margins change here; leftMargin follows
    // when it is next reset from its base, as ClearFloat does.
    void BlockIn() {
        v.baseLeftMargin += 50;
        v.baseRightMargin -= 50;
        v.lineBreakPending = 1;
    }
    // An end tag with no block to close would put the text left of the
    // page, where nothing scrolls to it: the margins then stay.
    void BlockOut() {
        // The left margin decides for both sides, so the two move back together or not at all.
        if (v.baseLeftMargin >= 50) {
            v.baseLeftMargin -= 50;
            v.baseRightMargin += 50;
        }
        v.lineBreakPending = 1;
    }
    void PutQuote(char c) {
        // The quote goes into the word being collected, as if it had stood in the page text. The
        // last byte of the buffer is kept free for the terminator; when the word already fills the
        // rest, the quote is left out.
        if (*wordPosition >= wordBuffer && *wordPosition < wordBuffer + HtmlParse::kWordSize - 1) {
            **wordPosition = c;
            ++*wordPosition;
        }
    }
    // listDepth counts open lists, so the innermost one is at index listDepth - 1. The result is 0
    // outside any list, which ListItem draws as a bullet.
    int InnermostKind() const { return v.listDepth > 0 ? v.listKinds[Level(v.listDepth - 1)] : 0; }

    bool HeadingEnd();
    void LineBreakTag();
    void DirectoryItem();
    void ParagraphStart(bool isP);
    void ParagraphEnd(bool isP);
    void ListStart(int kind);
    void ListItem();
};

// Ends the open heading, if there is one, and tells whether it did. Besides the heading's end tag,
// BR and P end it too, but only outside analysis mode.
bool BlockHandler::HeadingEnd() {
    // Reading tag[2] stays inside the string: once "/H" has matched, the third character is at
    // worst the terminator, which is no digit.
    bool endTag = TagStarts(tag, "/H") && isdigit((unsigned char)tag[2]);
    if (!v.headingLevel) return false;
    bool implicit = !v.analysisMode && (TagStarts(tag, "BR") || TagStarts(tag, "P ") || TagIs(tag, "P"));
    if (!endTag && !implicit) return false;
    v.PopStyle();
    // The element takes the level, so headingLevel may only be cleared after this.
    v.AddElement(new HeadingEndElement(&v, v.currentX, v.currentY, v.headingLevel));
    v.EndLine(dc);
    v.PopStyle();
    v.currentY += 4;
    v.lineBreakPending = 1;
    // Paragraph declines its tag while a level is set. Clearing it here lets the P that ended the
    // heading go on, in the same Run, to start its own paragraph.
    v.headingLevel = 0;
    return true;
}

void BlockHandler::LineBreakTag() {
    Emit(new LineBreakElement(&v, v.currentX, v.currentY));
    // The break element is added before the line is ended, so it belongs to the line it closes.
    v.EndLine(dc);
    bool clearLeft = false, clearRight = false;
    char* cursor = attributes;
    RefString name, value;
    while (v.NextAttribute(&cursor, &name, &value)) {
        if (strcasecmp(name.Text(), "CLEAR") != 0) continue;
        // The last CLEAR counts: LEFT and RIGHT each cancel the other side, so ALL followed by
        // LEFT clears only the left.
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
        // The maximum keeps the pen from moving up. With the pen at 100, a left float ending at
        // 180 and a right one ending at 150, CLEAR=ALL goes to 180 for the left and stays there
        // for the right.
        if (v.*floatBottom != 0) v.currentY = std::max(v.currentY, v.*floatBottom);
        v.leftMargin = v.baseLeftMargin;
        v.rightMargin = v.baseRightMargin;
        v.*floatBottom = 0;
        v.*floating = 0;
    };
    if (clearLeft) clear(&wxHtml::leftFloatBottom, &wxHtml::leftFloat);
    if (clearRight) clear(&wxHtml::rightFloatBottom, &wxHtml::rightFloat);
    v.lineBreakPending = 1;
    // An image that no longer floats but whose bottom was not passed yet. The pen is moved here
    // with the line height included, so the break requested just above is withdrawn. At y 100 with
    // a line height of 12, a bottom of 150 gives 150 and a bottom of 105 gives 112. After
    // CLEAR=LEFT the bottom is already 0 and this is skipped.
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
    // Must be read before EndLine and Emit, which can change what the last element is. A paragraph
    // start directly after another adds no second element and no further space; it only resets the
    // alignment.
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
    // Comes after the pen has moved below the unfinished line, so the image's bottom is compared
    // with the place where the paragraph would really start.
    ClearFloat();
    v.currentX = v.leftMargin;
    // The alignment flags were cleared above and set again from this tag's ALIGN, so the element
    // records this paragraph's alignment and not that of the one before.
    Emit(new ParagraphElement(&v, v.currentX, v.currentY, v.alignCenter, v.alignRight));
    v.EndLine(dc);
    if (isP) v.lineBreakPending = 1;
}

void BlockHandler::ParagraphEnd(bool isP) {
    // The last line is ended while the alignment flags still hold; they are cleared at the very
    // end of this method for the same reason.
    v.EndLine(dc);
    v.pageWidth = std::max(v.pageWidth, v.currentX);
    if (LineNotEmpty()) {
        // With a line height of 16 and a charHeight of 12, /P moves down 28 and /DIV 16. If the
        // pen is at the margin neither moves, so an empty paragraph leaves no gap.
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
    // Every OL starts from decimal numbers unless it has its own TYPE, so the style of an earlier
    // list does not carry over.
    if (kind == 1) {
        v.listNumberType[0] = '1';
        char* cursor = attributes;
        RefString name, value;
        while (v.NextAttribute(&cursor, &name, &value))
            if (strcasecmp(name.Text(), "TYPE") == 0) v.listNumberType[0] = (unsigned char)value.Text()[0];
    }
    // Only an outermost list moves below the text here; inside another list, ListItem moves the
    // pen down for its own item.
    if (v.listDepth == 0 && LineNotEmpty()) {
        v.currentY += v.lineHeight;
        v.lineBreakPending = 1;
    }
    Emit(new ListStartElement(&v, v.currentX, v.currentY, kind));
    // The entry is written before the depth grows: the first list uses entry 0 and leaves
    // listDepth at 1, and its items find it again at listDepth - 1. Raising the depth first would
    // put the kind where InnermostKind does not look.
    v.listKinds[Level(v.listDepth)] = kind;
    // Zero, because ListItem counts up before it writes the label: the first item shows 1.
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
    // Taken before Indent overwrites currentX, which still marks the right end of the previous
    // item.
    v.pageWidth = std::max(v.pageWidth, v.currentX);
    v.currentY += v.lineHeight;
    // The new item's line starts without height; the label, and what follows it, raise it again.
    v.lineHeight = 0;
    Indent(4.0f * v.listDepth);
    int kind = InnermostKind();
    if (kind == 1) {
        // A reference into the table, so the count carries over to the next item of the same list
        // and a nested list does not disturb it, as long as the two have different entries.
        int& counter = v.listCounters[Level(v.listDepth - 1)];
        counter = SaturatingAdd(counter, 1);
        // The label is composed in the parser's own word buffer. ClearWord at the end of this
        // method empties it, so that the label is not left there as a word of the page.
        char* label = wordBuffer;
        const size_t size = HtmlParse::kWordSize;
        switch (v.listNumberType[0]) {
        // A count of 1 gives 65, the letter A, and 3 gives C. The sum is formed in long long, so a
        // count near INT_MAX cannot overflow int.
        case 'A': snprintf(label, size, "%c.  ", (char)(64 + (long long)counter)); break;
        case 'a': snprintf(label, size, "%c.  ", (char)(96 + (long long)counter)); break;
        case 'I': snprintf(label, size, "%s.  ", ListNumberText(counter, 1).Text()); break;
        case 'i': snprintf(label, size, "%s.  ", ListNumberText(counter, 0).Text()); break;
        default: snprintf(label, size, "%d.  ", counter); break;
        }
        float w = 0, h = 0;
        // The text after the label starts where the label ends, so its width has to be known
        // before the pen moves on.
        dc->GetTextExtent(label, -1, &w, &h);
        Emit(new NumberedItemElement(&v, v.currentX, v.currentY, w, h, RefString(label)));
        v.lineHeight = std::max(v.lineHeight, h);
        v.currentX += w;
    } else if (kind == 2 || kind == 0) {
        // The bullet takes 15 across and no height of its own. An LI outside any list comes here
        // too, at the left margin, because its indent is 4 times a depth of 0.
        Emit(new BulletItemElement(&v, v.currentX, v.currentY, 15, 0));
        v.currentX += 15;
    } else {
        // MENU and DL items show no mark; the item still starts its line
        // at the indent.
        Emit(new ListItemElement(&v, v.currentX, v.currentY, 0, 0));
    }
    ClearWord();
}

void BlockHandler::DirectoryItem() {
    v.EndLine(dc);
    Break();
    Indent(4.0f * v.listDepth);
    // In deep lists or on a narrow page the indent can reach the right margin; the item then
    // starts at the left margin, where there is room for it.
    if (!(v.currentX < v.rightMargin)) v.currentX = v.leftMargin;
    Emit(new ListItemElement(&v, v.currentX, v.currentY, 4.0f * v.listDepth * v.charWidth, v.charHeight));
    ClearWord();
}

int BlockHandler::LineBreak(int) {
    LineBreakTag();
    return 1;
}

int BlockHandler::WordBreak(int) {
    Raw();
    v.lineBreakPending = 1;
    return 1;
}

// A flag and not a count: the first /NOBR ends the effect however many NOBR came before.
int BlockHandler::NoBreak(int on) {
    Raw();
    v.noBreak = on;
    return 1;
}

int BlockHandler::Paragraph(int isP) {
    // While a heading is open the tag is declined. That happens for DIV, which does not end a
    // heading, and for P in analysis mode.
    if (v.headingLevel) return 0;
    ParagraphStart(isP);
    return 1;
}

int BlockHandler::ParagraphClose(int isP) {
    ParagraphEnd(isP);
    return 1;
}

int BlockHandler::ListClose(int) {
    // An end tag with no list open is declined, so listDepth never falls below zero. Otherwise any
    // list end tag closes the innermost list, whatever its kind.
    if (v.listDepth <= 0) return 0;
    v.listDepth -= 1;
    // The depth is already lowered, so it is now the index of the list being closed.
    Emit(new ListEndElement(&v, v.currentX, v.currentY, v.listKinds[Level(v.listDepth)]));
    v.EndLine(dc);
    // Only the end of the outermost list leaves an extra charHeight below it; a nested one just
    // goes on to the next line.
    if (v.listDepth == 0) v.currentY += v.charHeight;
    Break();
    return 1;
}

int BlockHandler::ListOpen(int kind) {
    ListStart(kind);
    return 1;
}

// LINK (a head tag of nearly every page) is no list item either.
int BlockHandler::Item(int) {
    // The LI row matches by prefix and is tried before the LISTING row. Without this check LISTING
    // would be taken as a list item.
    if (TagIs(tag, "LISTING") || TagIs(tag, "LINK") || TagStarts(tag, "LINK ")) return 0;
    if (v.listDepth > 0 && InnermostKind() == 4)
        DirectoryItem();
    else
        ListItem();
    return 1;
}

int BlockHandler::Definition(int isTerm) {
    v.EndLine(dc);
    v.pageWidth = std::max(v.pageWidth, v.currentX);
    v.currentY += v.lineHeight;
    ClearWord();
    // A term stands four character widths left of its definition: in a single list DT is at the
    // margin and DD four widths in.
    Indent(isTerm ? 4.0f * v.listDepth - 4 : 4.0f * v.listDepth);
    Emit(new DefinitionTagElement(&v, v.currentX, v.currentY, tag));
    return 1;
}

int BlockHandler::Pre(int on) {
    // The start asks for a break only when something already stands on the line, which avoids a
    // blank line above; the end always asks for one.
    if (on && LineNotEmpty()) v.lineBreakPending = 1;
    if (!on) v.lineBreakPending = 1;
    v.preformatted = on;
    Style(kStyleTeletype, on);
    return 1;
}

int BlockHandler::AsideOpen(int) {
    v.EndLine(dc);
    // The style is saved after the old line has ended and before size and slant change, so
    // AsideClose can bring back exactly what was in force.
    v.PushStyle();
    v.fontSize = v.baseFontSize - 1;
    v.styleBits |= kStyleItalic;
    v.ApplyFont(dc);
    Raw();
    BlockIn();
    return 1;
}

int BlockHandler::AsideClose(int) {
    v.EndLine(dc);
    v.PopStyle();
    Raw();
    BlockOut();
    return 1;
}

int BlockHandler::QuoteBlockOpen(int) {
    v.EndLine(dc);
    Raw();
    BlockIn();
    return 1;
}

int BlockHandler::QuoteBlockClose(int) {
    Raw();
    BlockOut();
    return 1;
}

int BlockHandler::Var(int on) {
    if (on) {
        v.fontSize = v.baseFontSize - 1;
        Style(kStyleTeletype, true);
    } else {
        v.fontSize = v.baseFontSize;
        // Inside PRE the fixed font has to stay, so no bit is cleared; the call is still needed to
        // apply the restored size.
        Style(v.preformatted ? 0 : kStyleTeletype, false);
    }
    return 1;
}

int BlockHandler::StyleOn(int bits) {
    Style(bits, true);
    return 1;
}

// Preformatted text keeps its fixed font through the end of a code phrase
// inside it: its columns line up only in that font.
int BlockHandler::StyleOff(int bits) {
    Style(v.preformatted ? bits & ~kStyleTeletype : bits, false);
    return 1;
}

// The depth is lowered before the closing mark is chosen and raised after the opening one, so both
// ends of a quote see the same depth. The outermost pair gets double quotes, and a quote inside it
// gets single ones.
int BlockHandler::Quote(int open) {
    if (!open) v.quoteDepth -= 1;
    PutQuote(v.quoteDepth == 0 ? '"' : '\'');
    if (open) v.quoteDepth += 1;
    return 1;
}

// The sizes above the base are bold as well.
int BlockHandler::SizeOpen(int delta) {
    v.PushStyle();
    // Counted from the base size and not the current one, so a BIG inside a BIG is no larger than
    // the first.
    v.fontSize = v.baseFontSize + delta;
    if (delta > 0) {
        Style(kStyleBold, true);
    } else {
        v.ApplyFont(dc);
        RawInAnalysis();
    }
    return 1;
}

int BlockHandler::SizeClose(int) {
    v.PopStyle();
    RawInAnalysis();
    return 1;
}

int BlockHandler::Shift(int sub) {
    bool end = tag[0] == '/';
    // Positive moves down. At a line height of 20, SUB goes down 10 and SUP up 5, and the end tag
    // moves back by the same rule. The two cancel out only if lineHeight is the same at both tags.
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

// In the order they are tried. A start tag of a style, a size or a shift is
// taken with or without attributes (<CODE class=x>): a start the handler
// missed would leave its end tag to undo what it never did; an indented
// block whose start went unseen would have its end move the margins out
// past the page's edge. End tags are taken whole.
const BlockHandler::Row BlockHandler::kTags[] = {
    {"BR", TagMatch::Prefix, &BlockHandler::LineBreak, 0},
    {"WBR", TagMatch::Whole, &BlockHandler::WordBreak, 0},
    {"NOBR", TagMatch::Whole, &BlockHandler::NoBreak, 1},
    {"/NOBR", TagMatch::Whole, &BlockHandler::NoBreak, 0},
    {"P ", TagMatch::Prefix, &BlockHandler::Paragraph, 1},
    {"P", TagMatch::Whole, &BlockHandler::Paragraph, 1},
    {"DIV", TagMatch::Prefix, &BlockHandler::Paragraph, 0},
    {"/P", TagMatch::Whole, &BlockHandler::ParagraphClose, 1},
    {"/DIV", TagMatch::Whole, &BlockHandler::ParagraphClose, 0},
    {"/UL", TagMatch::Whole, &BlockHandler::ListClose, 0},
    {"/OL", TagMatch::Whole, &BlockHandler::ListClose, 0},
    {"/MENU", TagMatch::Whole, &BlockHandler::ListClose, 0},
    {"/DIR", TagMatch::Whole, &BlockHandler::ListClose, 0},
    {"/DL", TagMatch::Whole, &BlockHandler::ListClose, 0},
    {"OL", TagMatch::Prefix, &BlockHandler::ListOpen, 1},
    {"UL", TagMatch::Prefix, &BlockHandler::ListOpen, 2},
    {"MENU", TagMatch::Prefix, &BlockHandler::ListOpen, 3},
    {"DIR", TagMatch::Prefix, &BlockHandler::ListOpen, 4},
    {"LI", TagMatch::Prefix, &BlockHandler::Item, 0},
    {"DL", TagMatch::Prefix, &BlockHandler::ListOpen, 5},
    {"DT", TagMatch::Prefix, &BlockHandler::Definition, 1},
    {"DD", TagMatch::Prefix, &BlockHandler::Definition, 0},
    {"PRE", TagMatch::Prefix, &BlockHandler::Pre, 1},
    {"/PRE", TagMatch::Whole, &BlockHandler::Pre, 0},
    {"ABSTRACT", TagMatch::Word, &BlockHandler::AsideOpen, 0},
    {"MARGIN", TagMatch::Word, &BlockHandler::AsideOpen, 0},
    {"FOOTNOTE", TagMatch::Word, &BlockHandler::AsideOpen, 0},
    {"/ABSTRACT", TagMatch::Whole, &BlockHandler::AsideClose, 0},
    {"/MARGIN", TagMatch::Whole, &BlockHandler::AsideClose, 0},
    {"/FOOTNOTE", TagMatch::Whole, &BlockHandler::AsideClose, 0},
    {"NOTE", TagMatch::Word, &BlockHandler::QuoteBlockOpen, 0},
    {"BLOCKQUOTE", TagMatch::Word, &BlockHandler::QuoteBlockOpen, 0},
    {"QUOTE", TagMatch::Word, &BlockHandler::QuoteBlockOpen, 0},
    {"BQ", TagMatch::Word, &BlockHandler::QuoteBlockOpen, 0},
    {"/NOTE", TagMatch::Whole, &BlockHandler::QuoteBlockClose, 0},
    {"/BLOCKQUOTE", TagMatch::Whole, &BlockHandler::QuoteBlockClose, 0},
    {"/QUOTE", TagMatch::Whole, &BlockHandler::QuoteBlockClose, 0},
    {"/BQ", TagMatch::Whole, &BlockHandler::QuoteBlockClose, 0},
    {"VAR", TagMatch::Word, &BlockHandler::Var, 1},
    {"/VAR", TagMatch::Whole, &BlockHandler::Var, 0},
    {"STRONG", TagMatch::Word, &BlockHandler::StyleOn, kStyleBold},
    {"/STRONG", TagMatch::Whole, &BlockHandler::StyleOff, kStyleBold},
    {"I", TagMatch::Word, &BlockHandler::StyleOn, kStyleItalic},
    {"CITE", TagMatch::Word, &BlockHandler::StyleOn, kStyleItalic},
    {"DFN", TagMatch::Word, &BlockHandler::StyleOn, kStyleItalic},
    {"ADDRESS", TagMatch::Word, &BlockHandler::StyleOn, kStyleItalic},
    {"/I", TagMatch::Whole, &BlockHandler::StyleOff, kStyleItalic},
    {"/CITE", TagMatch::Whole, &BlockHandler::StyleOff, kStyleItalic},
    {"/DFN", TagMatch::Whole, &BlockHandler::StyleOff, kStyleItalic},
    {"/ADDRESS", TagMatch::Whole, &BlockHandler::StyleOff, kStyleItalic},
    {"B", TagMatch::Word, &BlockHandler::StyleOn, kStyleBold},
    {"EM", TagMatch::Word, &BlockHandler::StyleOn, kStyleBold},
    {"/B", TagMatch::Whole, &BlockHandler::StyleOff, kStyleBold},
    {"/EM", TagMatch::Whole, &BlockHandler::StyleOff, kStyleBold},
    {"U", TagMatch::Word, &BlockHandler::StyleOn, kStyleUnderline},
    {"/U", TagMatch::Whole, &BlockHandler::StyleOff, kStyleUnderline},
    {"S", TagMatch::Word, &BlockHandler::StyleOn, kStyleStrike},
    {"STRIKE", TagMatch::Word, &BlockHandler::StyleOn, kStyleStrike},
    {"/S", TagMatch::Whole, &BlockHandler::StyleOff, kStyleStrike},
    {"/STRIKE", TagMatch::Whole, &BlockHandler::StyleOff, kStyleStrike},
    {"TT", TagMatch::Word, &BlockHandler::StyleOn, kStyleTeletype},
    {"SAMP", TagMatch::Word, &BlockHandler::StyleOn, kStyleTeletype},
    {"XMP", TagMatch::Word, &BlockHandler::StyleOn, kStyleTeletype},
    {"LISTING", TagMatch::Word, &BlockHandler::StyleOn, kStyleTeletype},
    {"CODE", TagMatch::Word, &BlockHandler::StyleOn, kStyleTeletype},
    {"/TT", TagMatch::Whole, &BlockHandler::StyleOff, kStyleTeletype},
    {"/SAMP", TagMatch::Whole, &BlockHandler::StyleOff, kStyleTeletype},
    {"/XMP", TagMatch::Whole, &BlockHandler::StyleOff, kStyleTeletype},
    {"/LISTING", TagMatch::Whole, &BlockHandler::StyleOff, kStyleTeletype},
    {"/CODE", TagMatch::Whole, &BlockHandler::StyleOff, kStyleTeletype},
    {"KBD", TagMatch::Word, &BlockHandler::StyleOn, kStyleBold | kStyleTeletype},
    {"/KBD", TagMatch::Whole, &BlockHandler::StyleOff, kStyleBold | kStyleTeletype},
    {"Q", TagMatch::Word, &BlockHandler::Quote, 1},
    {"/Q", TagMatch::Whole, &BlockHandler::Quote, 0},
    {"HUGE", TagMatch::Word, &BlockHandler::SizeOpen, 6},
    {"/HUGE", TagMatch::Whole, &BlockHandler::SizeClose, 0},
    {"BIG", TagMatch::Word, &BlockHandler::SizeOpen, 4},
    {"/BIG", TagMatch::Whole, &BlockHandler::SizeClose, 0},
    {"SMALL", TagMatch::Word, &BlockHandler::SizeOpen, -2},
    {"/SMALL", TagMatch::Whole, &BlockHandler::SizeClose, 0},
    {"TINY", TagMatch::Word, &BlockHandler::SizeOpen, -3},
    {"/TINY", TagMatch::Whole, &BlockHandler::SizeClose, 0},
    {"SUB", TagMatch::Word, &BlockHandler::Shift, 1},
    {"/SUB", TagMatch::Whole, &BlockHandler::Shift, 1},
    {"SUP", TagMatch::Word, &BlockHandler::Shift, 0},
    {"/SUP", TagMatch::Whole, &BlockHandler::Shift, 0},
};

// A heading's end tag, or a line break or paragraph that ends it, comes
// first; an end tag of a heading is taken with any digit.
int BlockHandler::Run() {
    bool headingEnded = HeadingEnd();
    // Also reached by an end tag with no heading open, which is taken without any effect.
    if (TagStarts(tag, "/H") && isdigit((unsigned char)tag[2])) return 1;
    // Dispatch has to stand first: with the operands swapped, a BR that ended a heading would
    // never be carried out as a line break. A tag that ended a heading counts as taken even when
    // no row accepts it.
    return Dispatch(this, kTags) || headingEnded;
}

}  // namespace

// Returns nonzero when the tag was taken. The word position is passed by address because quotes
// advance it and list items reset it in the caller's buffer.
int wxHtml::HandleBlockTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText) {
    return BlockHandler(*this, dc, wordPosition, wordBuffer, tagText).Run();
}
