// The state of one running parse of a view: its two buffers, the scan
// position, the include stack and the wrap test's running measure. It lives
// for one call of wxHtml::ParseHtml only, so that a parse begun in another
// view while this one yields to the event loop shares nothing with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/RefString.h"
#include "engine/layout/WordLayout.h"

class wxHtml;
class DrawSurface;

class HtmlParse {
public:
    static constexpr int kWordSize = 1024;
    static constexpr int kTagSize = 2560;
    // Nested includes refused beyond this depth.
    static constexpr int kMaxIncludeDepth = 16;

    HtmlParse(wxHtml& view, DrawSurface* dc);
    ~HtmlParse();
    HtmlParse(const HtmlParse&) = delete;
    HtmlParse& operator=(const HtmlParse&) = delete;

    // The whole parse: start, scan loop, end steps.
    void Run();

    wxHtml& view;
    DrawSurface* dc;

    // ---- buffers
    char word[kWordSize];
    char tag[kTagSize];
    char* write;       // next free byte of word or tag
    char last = ' ';   // last stored character
    // Where re-reading must start to get word[i..] again (srcStart), and the
    // text just after what word[i] was stored for (srcEnd). Null for bytes a
    // tag handler wrote: those cannot be read again.
    const char* srcStart[kWordSize];
    const char* srcEnd[kWordSize];
    // Handler-written bytes that a move-back could not re-read: they begin
    // the next line instead.
    char carry[kWordSize];
    int carryLength = 0;

    bool InWord() const { return write >= word && write < word + kWordSize; }
    int WordLength() const { return InWord() ? (int)(write - word) : 0; }
    bool WordEmpty() const { return !InWord() || write == word; }

    // ---- scan position and include stack
    const char* scan = nullptr;
    const char* entityStart = nullptr;  // the "&" of the open reference
    char* referenceResume = word;       // where the word goes on after it
    // The run of white space a line feed inside a tag stands in, and its
    // end: every line feed of the run asks what follows it, answered once.
    const char* tagWhiteStart = nullptr;
    const char* tagWhiteEnd = nullptr;
    struct IncludeFrame {
        const char* resume;   // just after the INCLUDE tag
        char* text;           // the text being read when it came (null: the document)
        RefString file;       // its local file name
        int plainText;        // the including text's setting
    };
    std::vector<IncludeFrame> includeStack;
    char* includeText = nullptr;  // owned, malloc'd; null while reading the document
    RefString includeFile;

    // ---- layout bookkeeping beyond the view's fields
    // x at which the line being built began; a word standing there is placed
    // whole even on an indented line.
    float lineStartX = 0;
    // Incremental measure of the word for the wrap test.
    int measuredLength = 0;
    float measuredWidth = 0, measuredHeight = 0;
    int measuredParts = 0;
    // Per font, the stretch of document text handed to the surface to
    // measure ahead (addresses, so that a stretch can also reach past what
    // was scanned), and the words as they were handed.
    struct AheadStretch {
        FontDesc font;
        uintptr_t start = 0, end = 0;
        uintptr_t skip = 0;  // grows while the surface finds nothing new
    };
    AheadStretch ahead[8];
    int aheadNext = 0;
    std::string aheadText;
    // The blank, '-' or '/' the wrap test broke the line at: the layout
    // drops it, the text element keeps it for the writer. carriedBreak: one
    // that had no text before it on its line, waiting for the next text.
    char pendingBreak = 0;
    char carriedBreak = 0;
    // The text a '-' or '/' wrap ended while a tag stood between the break
    // and the blank after it: the blank falls at the start of the next line,
    // where it is not stored, yet it was all that kept two words apart.
    class TextElement* blankOwedBy = nullptr;
    RefString sharedBreaks[256];

    // ---- scanner parts (ParseHtml.cpp)
    void Store(char c, const char* start, const char* end);
    void StoreTagChar(char c);
    void StartTagOrReference(char c);
    void EndReference(bool terminated);
    void DispatchTag();
    void Include();
    bool ReadInclude(const RefString& src, RefString* localName, char** text);
    void EndOfText();
    // The steps of Run, in the order it takes them.
    void ResetViewState();
    void ScanText();
    bool ScanMarkOrBreak(unsigned char c);
    bool EndOfInput(unsigned char c);
    bool WrapDue(unsigned char c) const;
    void LineFeed();
    void TagLineFeed();
    bool Comment(unsigned char c);
    void EndTag();
    void Blank();
    void EndParse();

    // ---- layout steps (WordLayout.cpp)
    void StartLayout();
    void PlaceWord();
    void WrapTest();
    void LineBreak();
    void PreLineEnd();
    void EndOfTextLayout();
    void FinalStep();
    void SkipWhite();
    void StripTrailingBlanks();
    void ResetMeasure();
    void MeasureAhead();
    bool AtLineStart() const;
    // An inline picture of this width that does not fit in the rest of the
    // line starts the next line, where a word would wrap; true when it did.
    bool BreakBeforePicture(float width);
    // Gives the dropped break to the text just placed, else to the last
    // element when that is text, else carries it to the next text.
    void KeepBreak(class TextElement* placed, char dropped);
    void KeepBlankAtLineStart();
    const RefString& SharedBreak(char dropped);
};
