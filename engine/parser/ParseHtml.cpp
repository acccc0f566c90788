// The one-pass scanner: characters go straight into the word and tag
// buffers, complete tags go straight to the handler chain, and the word
// layout places the text as it comes.
#include "engine/parser/ParseHtml.h"

#include <wx/msgdlg.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "base/URLUtil.h"
#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "engine/parser/Entities.h"
#include "engine/parser/HtmlParse.h"
#include "engine/view/StoppableLoad.h"
#include "engine/view/wxHtml.h"
#include "engine/view/wxHtmlNavigation.h"
#include "engine/wsml/WsmlState.h"
#include "platform/DrawSurface.h"
#include "platform/wx/EventYield.h"
#include "platform/wx/Latin1.h"

namespace {

void DefaultMessage(const char* text) {
    wxMessageBox(Latin1ToWx(text), "Message", wxOK | wxCENTRE);
}

ParserMessageHook messageHook = DefaultMessage;

// The tag handlers in the order they are offered a tag: the first that
// takes it ends the search.
enum class Offered { Always, NormalMode, OutsideRawMode };

struct HandlerSlot {
    TagHandler handler;
    Offered when;  // NormalMode: raw mode off and no WSML block open
};

const HandlerSlot kHandlers[] = {
    {&wxHtml::HandleRawModeTag, Offered::Always},
    {&wxHtml::HandleBlockTag, Offered::NormalMode},
    {&wxHtml::HandleMediaTag, Offered::NormalMode},
    {&wxHtml::HandleAnchorTag, Offered::NormalMode},
    {&wxHtml::HandleTableTag, Offered::NormalMode},
    {&wxHtml::HandleFrameTag, Offered::NormalMode},
    {&wxHtml::HandleFormTag, Offered::NormalMode},
    {&wxHtml::HandleCustomTag, Offered::NormalMode},
    {&wxHtml::HandleWsmlTag, Offered::OutsideRawMode},
};

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }

// Characters that no step of the scan treats apart from the rest (the end,
// CR, blanks and line feeds, and what begins or ends a tag, reference or
// comment are not among them).
struct OrdinaryTable {
    bool is[256];
    constexpr OrdinaryTable() : is() {
        for (int c = 0; c < 256; ++c) is[c] = true;
        for (unsigned char c : {'\0', '\r', '\n', ' ', '\t', '<', '&', ';', '>', '!', '-'}) is[c] = false;
    }
};
constexpr OrdinaryTable kOrdinary;
bool IsWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

ParserMessageHook SetParserMessageHook(ParserMessageHook hook) {
    ParserMessageHook old = messageHook;
    messageHook = hook ? hook : DefaultMessage;
    return old;
}

void ShowParserMessage(const char* text) { messageHook(text); }

// ---------------------------------------------------------------- the parse

HtmlParse::HtmlParse(wxHtml& v, DrawSurface* surface) : view(v), dc(surface), write(word) {
    word[0] = 0;
    tag[0] = 0;
}

HtmlParse::~HtmlParse() {
    free(includeText);
    for (IncludeFrame& f : includeStack) free(f.text);
}

void HtmlParse::Store(char c, const char* start, const char* end) {
    if (!InWord()) {
        StoreTagChar(c);
        return;
    }
    if (write >= word + kWordSize - 1) {
        // A full word buffer places what it holds and goes on; collected
        // (skipped) text keeps what it has.
        if (view.skipText) return;
        *write = 0;
        PlaceWord();
        write = word;
    }
    int i = (int)(write - word);
    srcStart[i] = start;
    srcEnd[i] = end;
    *write++ = c;
    last = c;
}

void HtmlParse::StoreTagChar(char c) {
    // A full tag buffer drops the rest of the tag; the scan still runs to ">".
    if (write < tag + kTagSize - 1) *write++ = c;
    last = c;
}

void HtmlParse::StartTagOrReference(char c) {
    *write = 0;
    // Collected text (a title, an option) goes on after a reference.
    referenceResume = (c == '&' && InWord() && view.skipText) ? write : word;
    if (InWord() && write != word && !view.skipText) PlaceWord();
    if (c == '<') {
        view.inTag = 1;
    } else {
        view.inEntity = 1;
        entityStart = scan;
    }
    write = tag;
    last = 0;
    ++scan;
}

void HtmlParse::EndReference(bool terminated) {
    *write = 0;
    view.inEntity = 0;
    write = referenceResume;
    referenceResume = word;
    ResetMeasure();
    int ch = tarpa::ReferenceCharacter(tag, terminated);
    if (ch > 0) {
        Store((char)ch, entityStart, scan);
        if (terminated) last = 0;
    } else if (!terminated && ch < 0) {
        // Not a reference after all: the "&" is text and what followed it is
        // read again as text.
        Store('&', entityStart, entityStart + 1);
        scan = entityStart + 1;
    } else if (terminated) {
        last = 0;
    }
    // A reference that gives the byte 0 gives nothing: a NUL inside the word
    // would end its text early for some readers and not for others.
}

void HtmlParse::DispatchTag() {
    char* wordBuffer = word;
    char** wordPosition = &write;
    int taken = 0;
    for (const HandlerSlot& slot : kHandlers) {
        if (slot.when == Offered::NormalMode && (view.rawText || view.insideWsml)) continue;
        if (slot.when == Offered::OutsideRawMode && view.rawText) continue;
        if ((view.*slot.handler)(dc, wordPosition, wordBuffer, tag)) {
            taken = 1;
            break;
        }
    }
    if (!taken) {
        if (!view.rawText && (view.analysisMode || view.insideWsml) && strncasecmp(tag, "INCLUDE", 7) == 0) {
            Include();
        } else {
            AddRawTag(view, tag);
        }
    }
    // Text a handler wrote cannot be read again from the document.
    if (write > word && write < word + kWordSize) {
        for (int i = 0; i < (int)(write - word); ++i) {
            srcStart[i] = nullptr;
            srcEnd[i] = scan;
        }
    }
    ResetMeasure();
    // The text after a tag may be placed without a wrap test (in a link, a
    // table, preformatted text): its new words are measured ahead here.
    if (!view.skipText) MeasureAhead();
}

bool HtmlParse::ReadInclude(const RefString& src, RefString* localName, char** text) {
    *text = nullptr;
    std::string own;
    bool ownIsFile = FileURLToPath(view.currentURL.Text(), &own);
    RefString resolved = view.ResolveURL(src);
    RefString scheme;
    SplitURL(resolved.Text(), &scheme, nullptr, nullptr, nullptr, nullptr);
    if (strcasecmp(scheme.Text(), "file") == 0) {
        std::string path;
        if (FileURLToPath(resolved.Text(), &path)) *localName = path.c_str();
        // Only a document that is itself a local file may include one.
        if (!ownIsFile) return false;
    }
    RefString file;
    view.OpenURL(src, 1, &file, 0, 0, 0);
    if (file.IsEmpty()) return false;
    *localName = file;
    // At most kMaxIncludeDepth texts open, and none of them twice.
    if ((int)includeStack.size() >= kMaxIncludeDepth) return false;
    std::string full = AbsolutePath(file.Text());
    auto same = [&](const RefString& open) { return !open.IsEmpty() && AbsolutePath(open.Text()) == full; };
    if (same(includeFile)) return false;
    for (const IncludeFrame& f : includeStack)
        if (same(f.file)) return false;
    if (ownIsFile && AbsolutePath(own) == full) return false;
    *text = view.ReadLocalFile(file);
    return *text != nullptr;
}

void HtmlParse::Include() {
    char* cursor = tag + 7;
    RefString name, value;
    while (view.NextAttribute(&cursor, &name, &value)) {
        if (strcasecmp(name.Text(), "SRC") != 0) continue;
        RefString localName;
        char* text = nullptr;
        // Reading a file sets plainText by its name; the including text gets
        // its own setting back when the included one ends.
        int plainText = view.plainText;
        if (ReadInclude(value, &localName, &text)) {
            includeStack.push_back(IncludeFrame{scan, includeText, includeFile, plainText});
            includeText = text;
            includeFile = localName;
            scan = text;
            return;
        }
        view.plainText = plainText;
        view.includeFailed = 1;
        ShowParserMessage((RefString("Bad include: ") + localName).Text());
    }
}

void HtmlParse::EndOfText() {
    // A tag, reference or comment left open is dropped.
    view.inTag = 0;
    view.inEntity = 0;
    view.inComment = 0;
    if (!InWord()) write = word;
    if (!includeStack.empty()) {
        // The included text flows into the including one: its last word is
        // placed, and the line goes on.
        if (write != word && !view.skipText) {
            *write = 0;
            PlaceWord();
        }
        write = word;
        ResetMeasure();
        free(includeText);
        IncludeFrame f = includeStack.back();
        includeStack.pop_back();
        includeText = f.text;
        includeFile = f.file;
        view.plainText = f.plainText;
        scan = f.resume;
        return;
    }
    if (view.skipText) write = word;
    EndOfTextLayout();
    view.CloseOpenTables(dc);
}

// Every text state a previous parse of the view may have left behind.
void HtmlParse::ResetViewState() {
    wxHtml& v = view;
    v.inTag = v.inEntity = v.inComment = 0;
    v.preformatted = v.rawText = v.skipText = v.insideWsml = v.includeFailed = 0;
    v.noBreak = v.centerBlock = v.alignCenter = v.alignRight = 0;
    v.listDepth = 0;
    v.quoteDepth = 0;
    v.headingLevel = 0;
    v.openAnchorCount = 0;
    v.insideMap = 0;
    v.StartTables();
    v.framesetDepth = 0;
    v.isFramesetPage = 0;
    v.formDepth = 0;
    v.isWsmlProject = 0;
    v.wsmlProjectDepth = 0;
    ForgetWsmlPageLink(&v);
    v.lastElement = nullptr;
    v.backgroundDrawn = 0;
    v.yielded = 0;
    v.ClearStyleStack();
    v.backgroundImageFile = "";
    v.bgSoundURL = "";
    v.bgSoundLoop = 1;
    v.lineFeedCount = 1;
}

void HtmlParse::Run() {
    StoppableLoad running;
    view.parseDepth += 1;
    scan = view.documentText ? view.documentText : "";
    write = word;
    last = ' ';
    ResetViewState();
    StartLayout();
    ScanText();
    EndParse();
}

void HtmlParse::ScanText() {
    for (;;) {
        unsigned char c = (unsigned char)*scan;
        // Most characters of a page only go to the word or the tag: none of
        // the steps of ScanMarkOrBreak would do anything else with them.
        if (kOrdinary.is[c] && !ViewAbortFlag && !view.inEntity && !view.inComment && !view.lineBreakPending) {
            Store((char)c, scan, scan + 1);
            ++scan;
            continue;
        }
        if (!ScanMarkOrBreak(c)) return;
    }
}

// One step of the scan at a character that may end a text, a word, a line,
// a tag, a reference or a comment: false once the document has ended.
bool HtmlParse::ScanMarkOrBreak(unsigned char c) {
    wxHtml& v = view;
    if (ViewAbortFlag || c == 0) return EndOfInput(c);
    if (c == '\r') {
        ++scan;
        return true;
    }
    // An open reference ends at the first character that cannot belong
    // to a name or number.
    if (v.inEntity && c != ';' && !tarpa::EntityTextChar(c, tag, (int)(write - tag))) {
        EndReference(false);
        return true;
    }
    if (WrapDue(c)) {
        WrapTest();
        c = (unsigned char)*scan;
    }
    if (!v.inTag && !v.inEntity && v.lineBreakPending) {
        LineBreak();
    } else if (c == '\n') {
        LineFeed();
    } else if (!v.plainText && !v.inComment && (c == '<' || (c == '&' && !v.inTag)) &&
               (isalpha((unsigned char)scan[1]) || scan[1] == '#' || scan[1] == '!' || scan[1] == '/')) {
        StartTagOrReference((char)c);
    } else if (v.inEntity && c == ';') {
        ++scan;
        EndReference(true);
    } else if (Comment(c)) {
        // taken as part of a comment
    } else if (v.inTag && c == '>') {
        EndTag();
    } else if (!v.plainText && !v.preformatted && IsBlank(c)) {
        Blank();
    } else {
        Store((char)c, scan, scan + 1);
        ++scan;
    }
    return true;
}

// The end of a text, or a set abort flag: false when the document ends.
bool HtmlParse::EndOfInput(unsigned char c) {
    if (c == 0 && view.inEntity && !ViewAbortFlag) {
        EndReference(false);
        return true;
    }
    bool included = !includeStack.empty();
    EndOfText();
    // A set abort flag ends each including text in turn.
    return included;
}

// Whether the word before c must be tested against the line's room first.
bool HtmlParse::WrapDue(unsigned char c) const {
    const wxHtml& v = view;
    return !v.preformatted && !v.inTag && !v.inEntity && !v.noBreak && !v.skipText && !v.inComment &&
           !v.openAnchorCount && !v.inTable && InWord() && write != word &&
           (c == ' ' || c == '\t' || c == '\n' || c == '<');
}

void HtmlParse::LineFeed() {
    wxHtml& v = view;
    if (v.lineFeedCount % 100 == 0) YieldToEvents();
    v.lineFeedCount += 1;
    ++scan;
    if (v.inTag && !v.inEntity && !v.inComment && last != ' ') TagLineFeed();
    if (v.inTag || v.inEntity) return;
    if (v.plainText) {
        v.lineBreakPending = 1;
        // The line end is dropped from the text; the writer puts it back.
        pendingBreak = '\n';
    } else if (v.preformatted) {
        PreLineEnd();
    } else if (last != ' ' && !(v.currentX == v.leftMargin && write == word)) {
        Store(' ', scan - 1, scan);
    } else if (last != ' ') {
        KeepBlankAtLineStart();
    }
}

// Pages that put each attribute on a line of its own (<A\nHREF=...>) have
// the line feed between the name and the attribute as their only
// separator; before the ">" it separates nothing.
void HtmlParse::TagLineFeed() {
    if (!(tagWhiteStart && tagWhiteStart <= scan && scan <= tagWhiteEnd)) {
        tagWhiteStart = tagWhiteEnd = scan;
        while (IsWhite((unsigned char)*tagWhiteEnd)) ++tagWhiteEnd;
    }
    if (*tagWhiteEnd != '>') Store(' ', scan - 1, scan);
}

// The start of a comment inside a tag, or a character inside one: true
// when c was one of them.
bool HtmlParse::Comment(unsigned char c) {
    wxHtml& v = view;
    if (!v.analysisMode && !v.inComment && v.inTag && c == '!' && scan[1] == '-' && scan[2] == '-') {
        v.inComment = 1;
        scan += 3;
        return true;
    }
    if (!v.inComment) return false;
    if (c == '-' && scan[1] == '-' && scan[2] == '>') {
        scan += 3;
        v.inComment = 0;
        v.inTag = 0;
        write = word;
        last = 0;
        ResetMeasure();
    } else {
        ++scan;
    }
    return true;
}

void HtmlParse::EndTag() {
    ++scan;
    last = 0;
    view.inTag = 0;
    *write = 0;
    write = word;
    DispatchTag();
}

void HtmlParse::Blank() {
    if (last != ' ' && !(view.currentX == view.leftMargin && write == word))
        Store(' ', scan, scan + 1);
    else if (last != ' ')
        KeepBlankAtLineStart();
    ++scan;
    while (IsWhite((unsigned char)*scan)) ++scan;
}

void HtmlParse::EndParse() {
    wxHtml& v = view;
    FinalStep();
    v.layoutDone += 1;
    v.alignCenter = 0;
    v.centerBlock = 0;
    // A table is drawn at its end: one whose cells ran below the window was
    // drawn while drawing was suppressed, and its controls were not placed.
    if (v.suppressDrawing && !v.pageControls.empty() && dc == v.GetDrawSurface()) {
        v.controlsUnplaced = 1;
        v.Refresh();
    }
    v.suppressDrawing = 0;
    v.ClearStyleStack();
    v.fontSize = v.fontSizeN0;
    v.styleBits = 0;
    ForgetWsmlPageLink(&v);
    v.parseDepth -= 1;
}

// ---------------------------------------------------------------- the view's entry points

void wxHtml::ParseHtml(DrawSurface* dc) {
    HtmlParse* outer = activeParse;
    auto parse = std::make_unique<HtmlParse>(*this, dc);
    activeParse = parse.get();
    parse->Run();
    activeParse = outer;
}

DrawSurface* wxHtml::ParseSurface() {
    return activeParse ? activeParse->dc : GetDrawSurface();
}

void wxHtml::ClearPageLayout() {
    // The next first layout makes the page's frames and controls again.
    DeleteFormControls();
    DeleteFrames();
    if (lines) DeletePageLines(*lines);
    DeleteElements(lineElements);
    DeleteElements(detachedElements);
    DeleteLinkAreas();
    DeleteImageMaps();
    lastElement = nullptr;
    layoutDone = 0;
}

void wxHtml::LayoutDocument(int width, int height) {
    ClearPageLayout();
    clientWidth = width;
    clientHeight = height;
    layoutDone = 0;
    ParseHtml(GetDrawSurface());
}
