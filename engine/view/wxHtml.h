// The HTML view: a panel that holds one document (its text, laid-out lines,
// links, image maps, frames, form controls, load queues and history) and shows
// it. Browser view classes derive from it and override the virtual operations.
//
// This header is shared: each area of the engine adds its declarations in its
// own marked section below and nowhere else. Field names are the names every
// part of the engine uses; keep them.
#pragma once

#include <wx/panel.h>
#include <wx/palette.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/PointerList.h"
#include "base/RefString.h"
#include "engine/forms/FormControl.h"
#include "engine/frames/FrameSplit.h"

class wxColour;
class wxMenu;
class wxTextCtrl;
class wxMouseEvent;
class wxKeyEvent;
class wxDropFilesEvent;
class wxPaintEvent;
class wxCommandEvent;
class wxScrollWinEvent;
class wxSizeEvent;

class DrawSurface;
class WxDrawSurface;
class PageElement;
class PageLine;
class PendingLoad;
class HistoryEntry;
class CacheEntry;
class TextStyle;
class ImageMap;
class MapArea;
class LinkArea;
class HtmlTable;

class wxHtml;

// Both timers are embedded in their view and only forward their ticks to it.
// PageTimer: 100 ms, marquee step and client pull. LoaderTimer: 10 ms while
// loads are queued, one background load per tick.
class PageTimer : public wxTimer {
public:
    explicit PageTimer(wxHtml* v) : view(v) {}
    void Notify() override;
    wxHtml* view;
    int ticks = 0;  // since the timer was made, across pages
};

class LoaderTimer : public wxTimer {
public:
    explicit LoaderTimer(wxHtml* v) : view(v) {}
    void Notify() override;
    wxHtml* view;
};

// ---------------------------------------------------------------- process-wide
// Touched only by the GUI thread.
extern int ViewInstanceCount;
// Index 0 is N0 (normal text), 1..6 are H1..H6.
extern int SharedFontSizes[7];
extern int SharedFontFamily;
extern int SharedFontStyle;
extern int SharedFontWeight;
extern int MaxRequests;
extern int ActiveRequestCount;
extern int ViewAbortFlag;
// A weak reference: the window belongs to a frame that may close before the
// last view goes, and must not be deleted twice or used after that.
extern wxWeakRef<wxTextCtrl> OutputWindow;
// The link under the pointer at the last mouse event (the popup menu's
// command handler reads it, and PopupView below).
extern LinkArea* HoverLink;

// Profile defaults of the shared settings.
constexpr int kDefaultFontSizes[7] = {12, 20, 19, 17, 15, 13, 12};
constexpr int kDefaultMaxRequests = 4;
constexpr int kScrollUnitPixels = 50;

// The colour of an HTML colour name (ignoring case); silver for any other
// text. The colours are shared for the life of the process.
wxColour* FindHtmlColour(const char* name);
// One shared colour object per value red * 65536 + green * 256 + blue, so
// that colours compare by identity; never freed.
wxColour* SharedColour(long rgb);

// Popup menu command handler: 100 copies the hovered link, 104 goes back in
// PopupView, anything else does nothing.
void PopupMenuCallback(wxMenu& menu, wxCommandEvent& event);

// Takes the elements off the list from the front and deletes each.
void DeleteElements(PointerList& list);
// The same for a queue of PendingLoads.
void DeletePendingLoads(PointerList& queue);

// Tag handler signature shared by every handler of the parse: the surface the
// parse draws on, the address of the word buffer's write position, the word
// buffer and the tag text (between "<" and ">"). Nonzero: the tag was taken.
using TagHandler = int (wxHtml::*)(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText);

class wxHtml : public wxPanel {
    wxDECLARE_ABSTRACT_CLASS(wxHtml);

public:
    wxHtml(wxWindow* parent, int x, int y, int width, int height, long style = 0);
    ~wxHtml() override;

    // ------------------------------------------------ virtual operations
    // What a browser view overrides: saving and reloading, the cache, fetching,
    // the status line, pages it does not show itself, mail, its own tags and
    // the child views it opens (frames, WSML runs).
    virtual int SaveDocument();
    virtual int Reload(int flag);
    virtual void SetCaching(int on, int persistent, const RefString& directory);
    virtual void GetCaching(int* on, int* persistent, RefString* directory);
    virtual void ClearCache();
    virtual int LoadURL(const RefString& url, int post, int head, int extra);
    virtual void AddFileRoot(const RefString& url, const RefString& name);
    virtual void ShowAbout();
    virtual void SetStatusText(const char* text, int field);
    virtual void OnUnknownType(const RefString& url, const RefString& localFile);
    virtual void OnPageLoaded(const RefString& url);
    virtual int AcceptURL(const RefString& url);
    virtual int NextAttribute(char** cursor, RefString* name, RefString* value);
    virtual int FetchHTTP(const RefString& host, const RefString& port, const RefString& path,
                          RefString* localFile, int inlineLoad, int post, int head, int secure);
    virtual int FetchFTP(const RefString& host, const RefString& port, const RefString& path,
                         RefString* localFile, int inlineLoad);
    virtual void MailTo(const RefString& to, const RefString& subject, const RefString& body);
    virtual void AddToCache(const RefString& url, const RefString& localFile, const RefString& lastModified,
                            const RefString& expires, int errorFlag, const RefString& contentType,
                            int head);
    virtual int LookupCache(const RefString& url, RefString* localFile, RefString* lastModified,
                            RefString* expires, int* errorFlag, RefString* contentType, int head);
    virtual int RemoveFromCache(const RefString& url);
    virtual int HandleCustomTag(DrawSurface* dc, char** wordPosition, char* wordBuffer,
                                char* tagText);
    virtual wxHtml* CreateView(int x, int y, int width, int height, long style);

    // ------------------------------------------------ construction, settings, fonts
    void SetSansSerif(int sansSerif);
    int IsSansSerif();
    long NearestColour(long rgb);
    // The About page text of the current program.
    static RefString AboutPageText();
    // The colour depth the palette rules look at; tests may pretend another.
    int DisplayDepth() const;
    static void SetDisplayDepthOverride(int depth);  // 0: the real display

    // The view's own drawing surface, which keeps its state between calls and
    // is drawn on outside paint events too. A test may hand the view a
    // surface of its own (the view owns it from then).
    DrawSurface* GetDrawSurface() { return surface.get(); }
    // The back buffer on the toolkit; null while a test surface is in use.
    WxDrawSurface* GetScreenSurface() { return screenSurface; }
    void SetDrawSurface(std::unique_ptr<DrawSurface> s);
    // The visible window's client size, in pixels (a test surface's page
    // size while one is in use).
    void GetViewClientSize(int* width, int* height) const;

    // Scrolling in units of 50 pixels: the range is unitsX by unitsY units,
    // the view start is clamped so the last page stays full.
    void SetScrollbars(int pixelsPerUnitX, int pixelsPerUnitY, int unitsX, int unitsY, int xPos, int yPos);
    void GetViewStart(int* x, int* y) const;
    void GetScrollUnits(int* x, int* y) const;
    // A negative coordinate keeps that direction's position.
    void Scroll(int x, int y);

    // ------------------------------------------------ colours, popup menu, output window
    int RunScript(const char* script);
    void ShowOutputWindow();
    void HideOutputWindow();
    void ClearOutputWindow();
    void AppendOutput(const char* text);
    void AppendOutput(const RefString& text);

    // ------------------------------------------------ lines, drawing and painting
    void AddElement(PageElement* element);
    void EndLine(DrawSurface* dc);
    // EndLine for a tag that ends the line in the middle of its text: when
    // the line held any, what follows starts the next line (a pending line
    // break) instead of going on after it on the same y.
    void EndLineInText(DrawSurface* dc);
    void DrawLine(DrawSurface* dc, PointerList& elements);
    // The drawing half of DrawLine, for elements placed already.
    void DrawPlacedLine(DrawSurface* dc, PointerList& elements);
    void OnPaint(wxPaintEvent& event);
    // The repaint of the stored lines into the view's surface; OnPaint runs it
    // and then shows the surface.
    void PaintLines();
    // Asks for a paint that redraws the stored lines (the toolkit's Refresh
    // means "the picture is out of date").
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    // After drawing on the view's surface outside a paint (parser, loader,
    // marquee): the next paint only shows the surface, so nothing drawn into
    // it is painted over and no load is queued again.
    void ShowDrawing();
    void DrawBackground();
    // Colour of a BODY colour text: "#rrggbb" through NearestColour, else a
    // colour name. The result is shared; nobody frees it.
    wxColour* ColourFromText(const RefString& text);
    void OnSize(wxSizeEvent& event);

    // ------------------------------------------------ page timer
    // One marquee step drawn on the view's surface, outside a repaint.
    void DrawMarquee();
    // Client pull: once the page's refresh delay has passed, load the
    // refresh URL (or the page again, fetched anew).
    void CheckRefresh();
    // A marquee to step or a client pull to wait for: otherwise the page
    // timer stops, and an idle page costs no time.
    bool PageTimerHasWork() const;
    // The seconds clock client pull measures with; tests replace it.
    static time_t (*PageClock)();

    // ------------------------------------------------ loading, navigation and history
    int Stop();         // returns ActiveRequestCount
    int StopLoading();  // timers, queues, child frames; returns ActiveRequestCount
    void PushHistory();
    // copy 0: the view takes the buffer (malloc'ed) and frees it
    void SetPage(char* text, int copy);
    // For a page without TITLE: the main window takes the page's address
    // as its title (titleFollowsPage).
    void NameWindowAfterPage();
    // SetPage of a page made from outside text (a mailbox): it has no URL,
    // yet unlike the view's own generated pages it may not pull local files in.
    void SetOutsidePage(const char* text);
    int OpenURL(const RefString& url, int inlineLoad, RefString* localFile, int post, int head, int extra);
    // Draws the picture of url into the box from the image cache, as the
    // window last drew it: nothing is fetched or read. 0 when the cache
    // does not hold it.
    int DrawCachedImage(DrawSurface* dc, const RefString& url, float x, float y, float width, float height);
    RefString ResolveURL(const RefString& url);
    char* ReadLocalFile(const RefString& fileName);  // malloc'ed, or null
    int LoadLocalFile(const RefString& fileName);
    int Back();
    void DeleteHistory();
    void OnDropFiles(wxDropFilesEvent& event);
    void DropFiles(int count, const char* const* paths);
    int SaveSource(const RefString& fileName);
    int SaveGeneratedHtml(const RefString& fileName);
    RefString ProposedFileName();
    // The parser and the transfers let the event loop run, so a click, a
    // resize or a menu command can arrive while this view is in the middle of
    // a parse or a fetch; page-replacing work then waits until it is idle.
    int IsBusy() const;
    // Runs the operation when the view is idle (at once when it is not busy).
    // A later request replaces one still waiting. The view owns it.
    void RunWhenIdle(struct DeferredOperation* operation);
    int HasDeferredOperation() const { return deferredOperation != nullptr; }

    // ------------------------------------------------ document cache
    // Every CacheEntry of the shared table, for the index writer.
    static void ListCacheEntries(PointerList& list);

    // ------------------------------------------------ parser and word layout
    // The one-pass parse and layout of documentText on dc: the view's own
    // surface for the screen (lines are stored), or a printer's.
    void ParseHtml(DrawSurface* dc);
    // The surface of the running parse, else the view's own.
    DrawSurface* ParseSurface();
    // Drops the laid-out page (lines, pending elements, link areas, image
    // maps, form controls, frames) so that the next ParseHtml is a first
    // layout.
    void ClearPageLayout();
    // ClearPageLayout, then the first layout of documentText on the view's
    // own surface for a window of width x height pixels (scrollX and scrollY
    // as they are).
    void LayoutDocument(int width, int height);

    // ------------------------------------------------ tags
    // (declared early because the core calls them)
    void ApplyFont(DrawSurface* dc);
    void ClearStyleStack();  // frees styleStack
    void PushStyle();
    void PopStyle();
    int HandleRawModeTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText);
    int HandleBlockTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText);
    int HandleAnchorTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText);

    // ------------------------------------------------ images, loader and media
    // (declared early because the core calls them)
    int IsQueuedAt(const RefString& url, float x, float y);
    // Whether a queued picture, video or sound is fetched over the network.
    int NetworkLoadQueued();
    int TileImage(DrawSurface* dc, const RefString& file, float x, float width, float y, float height);
    // Measures (measureOnly) or draws the image of a local file through the
    // shared ImageCache; a width or height of exactly -1 takes the image's.
    int DrawImageFile(int measureOnly, DrawSurface* dc, const RefString& file, float x, float y, float* width,
                      float* height);
    int PlaySound(const RefString& file);
    int PlayVideo(int unused, DrawSurface* dc, const RefString& file, float x, float y, float width, float height);
    int HandleMediaTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText);

    // ------------------------------------------------ mouse, keys, links and image maps
    void OnEvent(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);
    // The keyboard focus to the view itself, so that keys scroll the page
    // rather than go into the first form control.
    void TakeKeyboardFocus();
    // Empty linkAreas / imageMaps, deleting the records; HoverLink is
    // forgotten when it was one of this view's areas.
    void DeleteLinkAreas();
    void DeleteImageMaps();
    LinkArea* FindLinkAt(float x, float y);
    LinkArea* FindAnchor(const char* name);
    int SelectLineAt(float x, float y);

    // ------------------------------------------------ frames, forms, tables, WSML
    // (declared early because the core calls them)
    // ---- frames
    int HandleFrameTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText);
    // The child view of this view's frameset (the parent's, for a frame)
    // named exactly name; null when none.
    wxHtml* FindFrame(const RefString& name);
    // The view a link with this TARGET loads in; an empty target becomes
    // the page's BASE TARGET. Another view takes this view's base first.
    wxHtml* ResolveTarget(RefString& target);
    // Deletes the child views (the view's destructors call it).
    void DeleteFrames();
    // Hides the child views and hands them to the outermost view, whose
    // loader timer deletes them (a new page is coming).
    void DiscardFrames();
    // ---- forms
    int HandleFormTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText);
    // Shows or hides every control of the page.
    void ShowFormControls(int show);
    // Destroys the page's controls (all its forms); a control whose event
    // handler is running goes when the handler has returned.
    void DeleteFormControls();
    void DrawTable(DrawSurface* dc, HtmlTable* table, float x, float y);
    // -- HTML writer: the page regenerated from its elements (engine/writer).
    void WriteDocumentHtml(std::string& out);
    RefString GetGeneratedHtml();
    // ---- tables
    int HandleTableTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText);
    // At the start of a parse: no table is open, and lines is the page's list.
    void StartTables();
    // At the end of the text: tables still open are closed as their /TABLE
    // would close them, and lines is the page's list again.
    void CloseOpenTables(DrawSurface* dc);
    // EndLine is filling a table's cell or caption.
    int InTableLines() const { return pageLines && lines != pageLines; }
    // -- WSML (engine/wsml): project markup, parameters, Compile and Verify.
    int HandleWsmlTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText);
    // Appends copies of the strings to the active parameters.
    void SetParameters(const std::vector<RefString>& names, const std::vector<RefString>& values);
    void ClearParameters();
    int CompileProject();
    int CompilePage(LinkArea* area, wxHtml* child);
    int VerifyProject(int head);
    int VerifyPage(LinkArea* area, wxHtml* child, int head);

    // ================================================ state
    char* documentText = nullptr;
    RefString currentURL;
    RefString baseURL;
    RefString defaultTarget;
    RefString backgroundImageFile;
    RefString bgColorName, textColorName, linkColorName, vlinkColorName, alinkColorName;
    RefString bgSoundURL;
    RefString backgroundURL;
    RefString title;
    RefString marqueeText, marqueeBgColor, marqueeTextColor;
    RefString refreshURL;
    RefString postData;
    RefString formAction, formMethod;
    wxColour* backgroundColour = nullptr;
    wxColour* textColour = nullptr;
    int parseDepth = 0;

    // layout and scan state
    int layoutDone = 0;
    int openAnchorCount = 0;
    int scrollX = 0, scrollY = 0;
    int clientWidth = 0, clientHeight = 0;
    float pageWidth = 0, pageHeight = 0;
    float currentX = 0, currentY = 0;
    float lineHeight = 0;
    float leftMargin = 0, rightMargin = 0;
    float baseLeftMargin = 0, baseRightMargin = 0;
    int leftFloat = 0, rightFloat = 0;
    float leftFloatBottom = 0, rightFloatBottom = 0;
    float linkHeight = 0;
    float charWidth = 0, charHeight = 0;
    int fontSize = 0, baseFontSize = 0;
    int styleBits = 0;
    int lineBreakPending = 0;
    int centerBlock = 0, alignCenter = 0, alignRight = 0;
    int skipText = 0;
    int rawText = 0, preformatted = 0, noBreak = 0;
    int inTag = 0, inEntity = 0, inComment = 0, suppressDrawing = 0, yielded = 0, lineFeedCount = 0;
    int plainText = 0;
    int placeControls = 0;
    int backgroundDrawn = 0;
    PageElement* lastElement = nullptr;
    int headingLevel = 0;
    int listDepth = 0;
    int listKinds[16] = {};
    int listCounters[16] = {};
    int listNumberType[16] = {};
    int quoteDepth = 0;
    int insideMap = 0;
    int tableDepth = 0, inTable = 0;
    int insideWsml = 0;
    int bgSoundLoop = 1;
    int refreshDelay = -1;
    time_t pageStartTime = 0;
    float marqueeX = 0, marqueeY = 0, marqueeWidth = 0, marqueeHeight = 0, marqueeCharWidth = 0;
    int marqueeOffset = 0, marqueeFontSize = 0, marqueeStyleBits = 0;

    FormControlTable formControls;          // the current form's controls by NAME
    int formDepth = 0, framesetDepth = 0;
    int isFramesetPage = 0, isWsmlProject = 0;
    PageTimer pageTimer;
    int recordHistory = 1;
    int fontSizeN0 = 0, fontSizeH1 = 0, fontSizeH2 = 0, fontSizeH3 = 0, fontSizeH4 = 0, fontSizeH5 = 0,
        fontSizeH6 = 0;
    int fontFamily = 0, fontStyle = 0, fontWeight = 0;
    PointerList history;                    // HistoryEntry*
    PointerList imageMaps;                  // ImageMap*
    PointerList linkAreas;                  // LinkArea*
    TextStyle* styleStack = nullptr;
    PointerList* lines = nullptr;           // PageLine*, owned
    wxMenu* popupMenu = nullptr;            // owned
    int editMode = 0, modified = 0;
    PointerList lineElements;               // PageElement* of the line being laid out
    LoaderTimer loaderTimer;
    RefString frameName;
    int imagesEnabled = 1, framesEnabled = 0, tablesEnabled = 1;
    int analysisMode = 0, projectMode = 0, includeFailed = 0;
    PointerList childFrames, discardedViews;  // wxHtml*
    RefString nextTitle, nextText, nextBgColor, nextBackground, nextLink, nextVLink, nextALink;
    RefString documentComment;
    int hScrollNeeded = 0, vScrollNeeded = 0;
    wxPalette palette;
    PointerList mediaQueue, imageQueue;     // PendingLoad*
    // The page is shown but some of its pictures or sounds still come over
    // the network: "Done." waits until the loader has them.
    int doneWhenLoaded = 0;

    // ------------------------------------------------ core's own extra state
    // Elements of lines that a later pass (printing) ended: they belong to no
    // PageLine and are kept until the page is reset or the view goes.
    PointerList detachedElements;
    // The link area registered by the anchor that is open in the first layout
    // (null outside links). Images ask it, not the anchor counter, whether
    // they stand inside a link: the counter tells how many anchor elements
    // are alive, which says nothing about where the link ends.
    class LinkArea* openLinkArea = nullptr;

    // ------------------------------------------------ state: loading, navigation and history
    int fetchDepth = 0;      // fetches started by OpenURL that have not returned
    int pageGeneration = 0;  // counts the SetPage calls that replaced the page
    int outsidePageGeneration = -1;  // the pageGeneration of the page SetOutsidePage showed
    // The pageGeneration that a Stop ended: what the page still lacks is not
    // fetched until a new page comes, however often it is painted.
    int stoppedPageGeneration = -1;
    int LoadsStopped() const { return stoppedPageGeneration == pageGeneration; }
    // Set for the view whose untitled pages name the main window after their
    // address (the window's own view; frames and other views never do).
    int titleFollowsPage = 0;
    struct DeferredOperation* deferredOperation = nullptr;  // owned
    int idleHandlerBound = 0;

    // ------------------------------------------------ state: document cache

    // ------------------------------------------------ state: parser and word layout
    // The parse running in this view (its buffers and scan position), null
    // between parses; a parse of another view has its own.
    class HtmlParse* activeParse = nullptr;

    // ------------------------------------------------ state: tags

    // ------------------------------------------------ state: images, loader and media

    // ------------------------------------------------ state: mouse, keys, links and image maps

    // ------------------------------------------------ state: frames, forms, tables, WSML
    // -- WSML: PROJECTs open in the running parse (PAGE, OBJECT and PARAM
    // mean something only inside one).
    int wsmlProjectDepth = 0;
    // ---- frames
    // The frameset stack and frame cell of this view's parse.
    FrameSplitter frameSplitter;
    // The cell a frame's view was made for (its window takes it within the
    // display's limits).
    FrameRect frameCellRect;
    // ---- forms
    // ACTION and METHOD of each FORM of the page, in page order.
    struct FormTarget {
        RefString action, method;
    };
    std::vector<FormTarget> forms;
    // Counts the pages of controls; an event of a control of a page gone is
    // ignored.
    int formGeneration = 0;
    // Every control the form handler made for the page, in the order made.
    std::vector<std::unique_ptr<FormControl>> pageControls;
    // The parse drew part of the page while its drawing was suppressed, so
    // controls in sight may not have been placed: the next paint places them.
    int controlsUnplaced = 0;
    // Between SELECT or TEXTAREA and its end tag: the control being read.
    struct FormParseState {
        FormControl* open = nullptr;
        class FormControlElement* openElement = nullptr;
        RefString optionValue;
        int optionHasValue = 0;
        int inSelect = 0;     // also in passes that make no windows
        int optionTaken = 0;  // the current option's text is in the choice
        int optionCount = 0, selectedOption = 0, longestOption = 0;
        int formCount = 0;  // FORM tags of the page so far
    } formParse;
    // ---- tables
    // The innermost open table of this view's parse, and the tables that
    // enclose it (innermost first); a parse of another view has its own.
    HtmlTable* CurrentTable = nullptr;
    PointerList OpenTables;  // HtmlTable*
    PointerList* pageLines = nullptr;  // the page's line list while a parse runs
    int tableOverflowDepth = 0;  // tables opened past the nesting limit, not taken

private:
    void ReadSharedSettings();
    void BuildPalette();
    void ApplyBaseFont();
    std::unique_ptr<DrawSurface> CreateScreenSurface();
    void UpdateScrollbars(int xPos, int yPos);
    static int ClampScroll(int pos, int units, int page);
    void OnScrollWin(wxScrollWinEvent& event);

    std::unique_ptr<DrawSurface> surface;
    WxDrawSurface* screenSurface = nullptr;  // the surface when it is the screen's back buffer
    int scrollUnitsX = 0, scrollUnitsY = 0;
    int viewStartX = 0, viewStartY = 0;
    bool linesStale = true;  // the surface does not hold the stored lines yet

    wxDECLARE_EVENT_TABLE();
};

// The view whose popup menu was shown last; weak, so a closed view reads null.
extern wxWeakRef<wxHtml> PopupView;
