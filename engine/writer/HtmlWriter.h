// Regenerates HTML from the laid-out page. The writer keeps its own copy of
// the text style, started from the view's fields, and writes only the tags
// that change it before each text; it never touches the view, so a "View
// generated source" in the middle of a parse leaves that parse alone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/RefString.h"

class wxColour;
class wxHtml;
class AnchorElement;
class PageElement;
class TextElement;

class HtmlWriter {
public:
    explicit HtmlWriter(const wxHtml& view);

    // The whole document: prologue from the page-level strings, every
    // element of every line, epilogue.
    void WriteDocument();
    // One element of a line, in the page's or a table cell's lines.
    void WriteElement(PageElement& element);

    void Append(const char* text) { out.append(text); }
    void Append(const char* text, size_t length) { out.append(text, length); }
    void Append(char c) { out.push_back(c); }
    void Append(const RefString& text) { out.append(text.Text(), (size_t)text.Length()); }
    // "%g" of the C locale, whatever the process locale is, but a whole
    // number with all its digits.
    void AppendNumber(double value);
    // Text between tags: < > & " and a carriage return as references.
    void AppendText(const char* text, size_t length);
    void AppendText(const RefString& text) { AppendText(text.Text(), (size_t)text.Length()); }
    // A value the reader reads back as it was: in double quotes, or in
    // apostrophes when it holds a double quote; characters as themselves,
    // a tag or comment start broken.
    void AppendQuoted(const RefString& value);
    // A value written without quotes where it can stand so; one that holds a
    // blank, a quote, an angle bracket or a comment start is quoted instead.
    void AppendBare(const RefString& value);

    // Puts the reader into the element's raw-text and preformatted modes.
    // The style stays: only the tags written change the reader's style, and
    // the writer's current style is what the reader will have (a paragraph
    // end after bold text leaves the reader bold until a "</B>").
    void Record(const PageElement& element);
    // Writes what puts the reader into the element's raw-text and
    // preformatted modes. These decide how the reader takes the text and
    // tags that follow, so unlike the style they are written before any
    // element that needs them, not only before text.
    void EnterModes(const PageElement& element);
    // "</SCRIPT>" ends every raw and skipping mode; "</PLAINTEXT>" only the
    // one it opens.
    void LeaveRawText();
    // The tags that turn the current style into the element's, then Record.
    void WriteStyleChange(const PageElement& element);
    // A colour as FONT's value: a quoted name for the five named ones, else
    // #RRGGBB.
    static std::string ColourValue(const wxColour& colour);
    // Whether a comment starts at text: outside analysis the reader looks
    // for one anywhere inside a tag.
    bool CommentStart(const char* text) const {
        return !analysisMode && text[0] == '!' && text[1] == '-' && text[2] == '-';
    }
    // What keeps a tag's text that holds a comment start, or a '<' before
    // a name, from starting a comment or another tag: the reader drops a
    // carriage return wherever it stands (a line feed in a tag is a blank).
    static constexpr char kTagBreak = '\r';
    // What the reader takes as white space between words.
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    const wxHtml& view;
    int analysisMode;
    std::string out;

    // The writer's current style: the style the reader of the written page
    // has at this point.
    wxColour* colour;
    int fontSize;
    int family;
    int styleBits;
    // The reader's base size, from which it takes FONT sizes.
    int baseFontSize;
    // A BASEFONT written back moves the reader's base and size.
    void ReadBaseFont(const char* tagText);
    // ABSTRACT, MARGIN and FOOTNOTE, written back as they were, save the
    // reader's style and set it smaller and italic; their ends give it back.
    void ReadBlockStyle(const char* tagText);
    // What reading a written tag does to the reader's style. FONT, A, the
    // headings and the table's TABLE, TR, TD and TH save the style, and the
    // end tags of A, the headings and the table's parts give back the last
    // one saved, whichever tag saved it (a FONT inside a link, never ended,
    // is what the link's end gives back).
    struct SavedStyle {
        wxColour* colour;
        int fontSize;
        int family;
        int styleBits;
    };
    std::vector<SavedStyle> savedStyles;
    void SaveStyle();
    void RestoreStyle();
    void ReadAnchorStart(const AnchorElement& anchor);
    void ReadHeadingStart(int level);
    void ReadHeadingEnd();
    // PRE and PLAINTEXT turn teletype on in the reader, their ends off.
    void SetTeletype(bool on);
    // The level of the heading the reader has open (0 when none).
    int openHeading = 0;
    // The reader's raw mode: kNotRaw, kPlainText (a written PLAINTEXT) or
    // kSkipping (inside a written NOFRAMES with frames shown, where text is
    // not placed).
    enum { kNotRaw = 0, kPlainText = 1, kSkipping = 2 };
    int rawText;
    int preformatted;

    // The reader merges a paragraph start into the one just before it. The
    // page's own paragraph starts may have had elements between them that
    // are not written (form controls), so the writer tracks whether the last
    // element it wrote is a paragraph start and whether the last element of
    // the page was.
    bool wroteParagraphStart = false;
    bool pageParagraphStart = false;
    // Where the current element's own text begins: the mode tags written
    // before it make no element of their own in the reader.
    size_t modesEnd = 0;

    // A text element's characters: the break before it, its text and the
    // breaks after it, escaped, with what keeps the reader from cutting it
    // at its start (below).
    void AppendTextElement(const TextElement& t);
    bool EndsWith(const char* text) const;
    // The reader cuts a word that does not fit at its last blank, '-' or
    // '/'. Cut at a '-' or '/' with only blanks before it, and not at the
    // start of a line, the word leaves nothing on the line: the character
    // travels on to the next text, past whatever elements stand between,
    // and the blanks around it are lost. Where the page had room for such a
    // word the reader may have less (form controls are not written back,
    // sizes are written from the size before), so the writer places it: the
    // reader places the word it holds at a reference without trying it
    // against the margin, and a blank given by reference is kept. When
    // nothing of the element follows the character, only what comes after
    // tells whether it needs a reference that gives nothing; until then
    // this is where the character ends in the output (npos when none waits).
    size_t loneBreakEnd = std::string::npos;
    void KeepLoneBreak();
    // Where the last text element's characters end in the output.
    size_t textEnd = std::string::npos;
    // Whether an element before the current one wrote what the reader lays
    // out, and whether the last one that did is a text.
    bool laidOut = false;
    bool laidOutText = false;
    // Inside a table cell, where the reader does not wrap.
    int cellDepth = 0;
};
