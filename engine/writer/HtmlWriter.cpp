#include "engine/writer/HtmlWriter.h"

#include <wx/colour.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/URLUtil.h"
#include "engine/elements/Elements.h"
#include "engine/tags/ClampedNumbers.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

HtmlWriter::HtmlWriter(const wxHtml& v)
    : view(v),
      analysisMode(v.analysisMode),
      colour(v.textColour),
      fontSize(v.fontSize),
      family(v.fontFamily),
      styleBits(v.styleBits),
      baseFontSize(v.fontSizeN0),
      // Whoever reads the written page starts outside raw and preformatted
      // text, whatever mode the view's last parse ended in.
      rawText(0),
      preformatted(0) {}

void HtmlWriter::AppendNumber(double value) {
    char text[64];
    // Whole numbers are written with all their digits: the reader reads
    // sizes digit by digit, and would take "1e+06" for 1.
    std::to_chars_result r =
        value == std::trunc(value) && std::fabs(value) < 1e15
            ? std::to_chars(text, text + sizeof text, (long long)value)
            : std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    out.append(text, (size_t)(r.ptr - text));
}

void HtmlWriter::AppendText(const char* text, size_t length) {
    // Runs without a character to escape go in whole.
    size_t run = 0;
    for (size_t i = 0; i < length; ++i) {
        const char* reference;
        switch (text[i]) {
            case '<': reference = "&lt;"; break;
            case '>': reference = "&gt;"; break;
            case '&': reference = "&amp;"; break;
            case '"': reference = "&quot;"; break;
            // The reader drops every carriage return it reads; one a
            // reference gave is text.
            case '\r': reference = "&#13;"; break;
            default: continue;
        }
        out.append(text + run, i - run);
        out.append(reference);
        run = i + 1;
    }
    out.append(text + run, length - run);
}

bool HtmlWriter::EndsWith(const char* text) const {
    size_t n = std::strlen(text);
    return out.size() >= n && out.compare(out.size() - n, n, text) == 0;
}

void HtmlWriter::AppendTextElement(const TextElement& e) {
    // The element's characters as one: the break before, the text, the
    // breaks after.
    const char lead = e.breakBefore;
    const char* text = e.text.Text();
    const char* after = e.breakAfter.Text();
    const size_t textFrom = lead ? 1 : 0, afterFrom = textFrom + (size_t)e.text.Length();
    const size_t total = afterFrom + (size_t)e.breakAfter.Length();
    auto at = [&](size_t i) { return i < textFrom ? lead : i < afterFrom ? text[i - textFrom] : after[i - afterFrom]; };
    auto append = [&](size_t from, size_t to) {
        if (from < textFrom && from < to) out.push_back(lead);
        size_t a = std::max(from, textFrom), b = std::min(to, afterFrom);
        if (a < b) AppendText(text + (a - textFrom), b - a);
        a = std::max(from, afterFrom);
        if (a < to) out.append(after + (a - afterFrom), to - a);
    };
    // Text written right after text goes on with the reader's word, unless
    // a reference written here ended it: one that gave nothing leaves the
    // word empty, a blank by reference begins it.
    const bool adjoins = out.size() == textEnd;
    const bool continuesWord = adjoins && !EndsWith("&#0;") && !EndsWith("&#32;");
    bool blankBefore = adjoins && EndsWith("&#32;");
    size_t cut = 0;
    while (cut < total && IsBlank(at(cut))) ++cut;
    const bool cutAtStart = cut < total && (at(cut) == '-' || at(cut) == '/');
    if (loneBreakEnd != std::string::npos && cellDepth == 0) {
        // A character carried on into this text stays where it stood when
        // the text goes on with it, unless the reader would cut this text at
        // its start too (carrying a character of its own in its place) or
        // lose the blank it begins with at the start of its next line.
        if (continuesWord || (cut == 0 && !cutAtStart))
            loneBreakEnd = std::string::npos;
        else
            KeepLoneBreak();
    }
    // The reader drops the white space that follows the end of
    // preformatted text; a blank given by reference it keeps. A tab or line
    // feed there (which the page gave by reference) is a blank like any
    // other outside preformatted text; a carriage return is written by
    // reference anyway.
    size_t from = 0;
    if (!analysisMode && cut > 0 && at(0) != '\r' && EndsWith("</PRE>")) {
        out.append("&#32;");
        from = 1;
        blankBefore = true;
    }
    // The reader places a word at the start of its first line whole. After
    // each reference written here it begins a word afresh, which may be cut
    // at its start again.
    bool guard = !continuesWord && cellDepth == 0 && !e.preformatted && laidOut;
    bool textBefore = laidOutText;
    while (guard) {
        size_t c = from;
        while (c < total && IsBlank(at(c))) ++c;
        if (c == total || (at(c) != '-' && at(c) != '/')) break;
        if (c + 1 < total && IsBlank(at(c + 1))) {
            append(from, c + 1);
            out.append("&#32;");
            from = c + 2;
            blankBefore = true;
        } else if ((c > from || blankBefore) && textBefore) {
            // The blanks between the text before and the character would be
            // lost with it.
            append(from, c + 1);
            out.append("&#0;");
            from = c + 1;
            blankBefore = false;
        } else {
            // Carried on into the text after it, the character stays in
            // place.
            if (c + 1 == total) {
                append(from, total);
                from = total;
                loneBreakEnd = out.size();
            }
            break;
        }
        textBefore = true;
    }
    append(from, total);
    textEnd = out.size();
}

void HtmlWriter::AppendQuoted(const RefString& value) {
    // The reader takes a value as it stands between its quotes: it decodes
    // no reference there, so each character is written as itself. A value
    // that holds a double quote is quoted with apostrophes; one that holds
    // both kinds can stand only bare, where it ends at a blank.
    const char* t = value.Text();
    bool doubleQuote = std::memchr(t, '"', (size_t)value.Length()) != nullptr;
    bool apostrophe = std::memchr(t, '\'', (size_t)value.Length()) != nullptr;
    bool blank = std::memchr(t, ' ', (size_t)value.Length()) != nullptr;
    char quote = !doubleQuote ? '"' : !apostrophe ? '\'' : 0;
    if (!quote && (blank || value.IsEmpty() || t[0] == '"' || t[0] == '\'')) quote = '"';
    if (quote) out.push_back(quote);
    for (int i = 0; i < value.Length(); ++i) {
        if (t[i] == quote) {
            // No way left to write it: what the reader would have taken as
            // the value's end is left out.
            continue;
        }
        out.push_back(t[i]);
        unsigned char next = (unsigned char)t[i + 1];
        // A '<' before a name would start a tag inside this one.
        if (t[i] == '<' && (isalpha(next) || next == '#' || next == '!' || next == '/')) out.push_back(kTagBreak);
        if (CommentStart(t + i)) out.push_back(kTagBreak);
    }
    if (quote) out.push_back(quote);
}

void HtmlWriter::AppendBare(const RefString& value) {
    const char* t = value.Text();
    // A bare value that begins with an apostrophe would be read as quoted.
    if (t[0] == '\'') {
        AppendQuoted(value);
        return;
    }
    for (int i = 0; i < value.Length(); ++i) {
        char c = t[i];
        if (c == ' ' || c == '"' || c == '<' || c == '>' || c == '\t' || c == '\n' || CommentStart(t + i)) {
            AppendQuoted(value);
            return;
        }
    }
    Append(value);
}

void HtmlWriter::LeaveRawText() {
    bool skipping = rawText == kSkipping;
    out.append(skipping ? "</SCRIPT>" : "</PLAINTEXT>");
    rawText = kNotRaw;
    if (!skipping) SetTeletype(false);
}

void HtmlWriter::ReadBaseFont(const char* tagText) {
    const char* cursor = tagText + std::strlen("BASEFONT");
    RefString name, value;
    while (ReadAttribute(&cursor, &name, &value)) {
        if (strcasecmp(name.Text(), "SIZE") != 0) continue;
        baseFontSize = fontSize = BaseFontPoints(value.Text(), view.fontSizeN0);
    }
}

void HtmlWriter::ReadBlockStyle(const char* tagText) {
    static const char* const kBlocks[] = {"ABSTRACT", "MARGIN", "FOOTNOTE"};
    const bool end = tagText[0] == '/';
    const char* name = end ? tagText + 1 : tagText;
    for (const char* block : kBlocks) {
        size_t n = std::strlen(block);
        if (strncasecmp(name, block, n) != 0) continue;
        if (end && name[n] == 0) {
            RestoreStyle();
        } else if (!end && (name[n] == 0 || name[n] == ' ')) {
            SaveStyle();
            fontSize = baseFontSize - 1;
            styleBits |= kStyleItalic;
        }
        return;
    }
}

void HtmlWriter::SetTeletype(bool on) {
    if (on)
        styleBits |= kStyleTeletype;
    else
        styleBits &= ~kStyleTeletype;
}

void HtmlWriter::EnterModes(const PageElement& e) {
    // Analysis reads the page's own PRE and PLAINTEXT tags as raw tags and
    // writes them back; the raw text the writer adds around raw tags read
    // as raw text is read as PLAINTEXT tags, which show nothing.
    bool pre = !analysisMode && e.preformatted != preformatted;
    // Text is placed only outside a skipping mode, and PRE is a tag like any
    // other inside raw text: either needs the raw mode ended first.
    bool skipped = rawText == kSkipping && e.IsText();
    if (rawText != kNotRaw && (!e.rawText || pre || skipped)) LeaveRawText();
    if (pre) {
        out.append(e.preformatted ? "<PRE>" : "</PRE>");
        preformatted = e.preformatted;
        SetTeletype(preformatted);
    }
    if (e.rawText && rawText == kNotRaw) {
        out.append("<PLAINTEXT>");
        rawText = kPlainText;
        SetTeletype(true);
    }
}

void HtmlWriter::Record(const PageElement& e) {
    EnterModes(e);
    modesEnd = out.size();
}

void HtmlWriter::SaveStyle() { savedStyles.push_back(SavedStyle{colour, fontSize, family, styleBits}); }

void HtmlWriter::RestoreStyle() {
    if (savedStyles.empty()) return;
    const SavedStyle& s = savedStyles.back();
    colour = s.colour;
    fontSize = s.fontSize;
    family = s.family;
    styleBits = s.styleBits;
    savedStyles.pop_back();
}

void HtmlWriter::ReadAnchorStart(const AnchorElement& anchor) {
    SaveStyle();
    // An anchor written without HREF or NAME sets no style.
    if (anchor.bare) return;
    if (anchor.isName) {
        styleBits |= kStyleBold;
        fontSize = view.fontSizeH4;
        return;
    }
    // The reader colours the link by its own history; the page's link had
    // the colour of the page's.
    if (anchor.colour) colour = anchor.colour;
    styleBits |= kStyleUnderline;
    fontSize = baseFontSize;
}

void HtmlWriter::ReadHeadingStart(int level) {
    SaveStyle();
    SaveStyle();
    const int sizes[7] = {0, view.fontSizeH1, view.fontSizeH2, view.fontSizeH3, view.fontSizeH4, view.fontSizeH5,
                          view.fontSizeH6};
    if (level >= 1 && level <= 6) fontSize = sizes[level];
    styleBits |= kStyleBold;
    openHeading = level;
}

void HtmlWriter::ReadHeadingEnd() {
    if (!openHeading) return;
    RestoreStyle();
    RestoreStyle();
    openHeading = 0;
}

std::string HtmlWriter::ColourValue(const wxColour& c) {
    unsigned r = c.Red(), g = c.Green(), b = c.Blue();
    if (r == 0 && g == 0 && b == 0) return "\"BLACK\"";
    if (r == 255 && g == 255 && b == 255) return "\"WHITE\"";
    if (r == 255 && g == 0 && b == 0) return "\"RED\"";
    if (r == 0 && g == 255 && b == 0) return "\"GREEN\"";
    if (r == 0 && g == 0 && b == 255) return "\"BLUE\"";
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", r, g, b);
    return text;
}

namespace {

const char* FaceOf(int family) {
    switch (family) {
        case kFontSwiss: return "\"Lucida Sans\"";
        case kFontRoman: return "\"Times Roman\"";
        case kFontDefault: return "\"Arial\"";
        default: return nullptr;
    }
}

}  // namespace

void HtmlWriter::WriteStyleChange(const PageElement& e) {
    const char* face = e.family != family ? FaceOf(e.family) : nullptr;
    bool colourChanges = e.colour && e.colour != colour;
    // Style tags inside raw text would be read as raw tags of the text.
    if (!analysisMode && rawText != kNotRaw &&
        (colourChanges || face || e.fontSize != fontSize || e.styleBits != styleBits))
        LeaveRawText();
    if (colourChanges) {
        out.append("<FONT color=");
        out.append(ColourValue(*e.colour));
        out.push_back('>');
        SaveStyle();
        colour = e.colour;
    }
    if (face) {
        out.append("<FONT face=");
        out.append(face);
        out.push_back('>');
        SaveStyle();
        family = e.family;
    }
    // The reader takes a FONT size from its base size (which a BASEFONT
    // written back moves), not from the size it has, and only within seven
    // steps of it.
    int step = std::clamp(e.fontSize - baseFontSize, -6, 6);
    if (e.fontSize != fontSize && baseFontSize + step != fontSize) {
        out.append("<FONT size=");
        AppendNumber(step);
        out.push_back('>');
        SaveStyle();
        fontSize = baseFontSize + step;
    }
    if (e.styleBits != styleBits) {
        struct Bit {
            int bit;
            const char* open;
            const char* close;
        };
        static const Bit kClose[] = {{kStyleTeletype, "", "</TT>"}, {kStyleStrike, "", "</S>"},
                                     {kStyleUnderline, "", "</U>"}, {kStyleItalic, "", "</I>"},
                                     {kStyleBold, "", "</B>"}};
        static const Bit kOpen[] = {{kStyleBold, "<B>", ""}, {kStyleItalic, "<I>", ""}, {kStyleUnderline, "<U>", ""},
                                    {kStyleStrike, "<S>", ""}, {kStyleTeletype, "<TT>", ""}};
        for (const Bit& b : kClose)
            if ((styleBits & b.bit) && !(e.styleBits & b.bit)) out.append(b.close);
        for (const Bit& b : kOpen)
            if (!(styleBits & b.bit) && (e.styleBits & b.bit)) out.append(b.open);
        styleBits = e.styleBits;
    }
    Record(e);
}
