// Construction, destruction, the settings shared by all views, the palette
// and the About page.
#include "engine/view/wxHtml.h"

#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/gdicmn.h>

#include <cstdlib>
#include <string>
#include <strings.h>

#include "base/Deliverable.h"
#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "platform/DrawSurface.h"
#include "platform/Profile.h"
#include "platform/wx/FontMapping.h"
#include "platform/wx/WxDrawSurface.h"

// Views alive now. The constructor that finds it at 0 reads the shared settings, and the
// destructor that brings it back to 0 releases what the views share.
int ViewInstanceCount = 0;
// Index 0 is the size of normal text, 1 to 6 those of H1 to H6. These values stand only until the
// first view reads the profile.
int SharedFontSizes[7] = {12, 20, 19, 17, 15, 13, 12};
int SharedFontFamily = kFontDefault;
int SharedFontStyle = kFontStyleNormal;
int SharedFontWeight = kFontWeightNormal;
int MaxRequests = kDefaultMaxRequests;
int ActiveRequestCount = 0;
int ViewAbortFlag = 0;
// A weak reference, because the window is a child of a view's parent and the toolkit may destroy
// it with that parent; the reference then reads as null.
wxWeakRef<wxTextCtrl> OutputWindow;

namespace {
const char* const kSection = "TARPA";
// 0 means that the real display is asked. The value is shared by the views, not kept per view.
int displayDepthOverride = 0;

struct CodeName {
    const char* name;
    int code;
};
const CodeName kFamilies[] = {{"wxDEFAULT", kFontDefault}, {"wxSWISS", kFontSwiss},   {"wxMODERN", kFontModern},
                              {"wxROMAN", kFontRoman},     {"wxSCRIPT", kFontScript}, {"wxDECORATIVE", kFontDecorative}};
const CodeName kStyles[] = {{"wxNORMAL", kFontStyleNormal}, {"wxSLANT", kFontSlant}, {"wxITALIC", kFontItalic}};
const CodeName kWeights[] = {{"wxNORMAL", kFontWeightNormal}, {"wxLIGHT", kFontLight}, {"wxBOLD", kFontBold}};

// A missing key takes the default and writes its name back; any other text
// than the listed names takes the default and leaves the key alone.
template <size_t N>
int ReadCode(const char* key, const CodeName (&table)[N], int fallback, const char* fallbackName) {
    std::string text;
    // Only a missing key is written back, so a misspelt name stays in the profile where the user
    // can find it.
    if (!ProfileGetString(kSection, key, &text)) {
        ProfileWriteString(kSection, key, fallbackName);
        return fallback;
    }
    for (const CodeName& c : table)
        if (strcasecmp(text.c_str(), c.name) == 0) return c.code;
    return fallback;
}

// Sizes and limits below 1 would make unusable fonts or stall the loader;
// they fall back to the default, and the user's text stays as written.
int ReadPositive(const char* key, int fallback) {
    int value = 0;
    if (!ProfileGetInt(kSection, key, &value)) {
        ProfileWriteInt(kSection, key, fallback);
        return fallback;
    }
    // A stored 0 or -3 yields the fallback, while a stored 1 is accepted.
    return value < 1 ? fallback : value;
}

const unsigned char kNamedEntries[16][3] = {
    {0, 0, 0},     {192, 192, 192}, {128, 128, 128}, {255, 255, 255}, {128, 0, 0}, {255, 0, 0},
    {0, 128, 0},   {0, 255, 0},     {128, 128, 0},   {255, 255, 0},   {0, 0, 128}, {0, 0, 255},
    {128, 0, 128}, {255, 0, 255},   {0, 128, 128},   {0, 255, 255}};

// The 256 colours used on an 8-bit display: a 6 by 6 by 6 colour cube at 0 to 215, the sixteen
// named colours at 216 to 231 and a grey ramp at 232 to 255. BuildPalette and NearestColour both
// use this table, so a colour picked by one exists in the other.
struct PaletteTable {
    unsigned char red[256], green[256], blue[256];
    PaletteTable() {
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) {
                    // Each channel has the levels 0, 51, 102, 153, 204 and 255. Red 1, green 2,
                    // blue 3 gives index 36 + 12 + 3 = 51, the colour (51, 102, 153); the last
                    // cube entry is 180 + 30 + 5 = 215.
                    int i = 36 * r + 6 * g + b;
                    red[i] = (unsigned char)(51 * r);
                    green[i] = (unsigned char)(51 * g);
                    blue[i] = (unsigned char)(51 * b);
                }
        for (int i = 0; i < 16; ++i) {
            red[216 + i] = kNamedEntries[i][0];
            green[216 + i] = kNamedEntries[i][1];
            blue[216 + i] = kNamedEntries[i][2];
        }
        // Each grey's level equals its own index, so the ramp runs from 232 to 255.
        for (int i = 232; i < 256; ++i) red[i] = green[i] = blue[i] = (unsigned char)i;
    }
};

const PaletteTable& ThePaletteTable() {
    // Built at the first call and kept until the process ends, so references to it stay valid.
    static const PaletteTable table;
    return table;
}
}  // namespace

wxIMPLEMENT_ABSTRACT_CLASS(wxHtml, wxPanel);

wxBEGIN_EVENT_TABLE(wxHtml, wxPanel)
    EVT_PAINT(wxHtml::OnPaint)
    EVT_SIZE(wxHtml::OnSize)
    EVT_MOUSE_EVENTS(wxHtml::OnEvent)
    EVT_CHAR(wxHtml::OnChar)
    EVT_DROP_FILES(wxHtml::OnDropFiles)
    EVT_SCROLLWIN(wxHtml::OnScrollWin)
wxEND_EVENT_TABLE()

wxHtml::wxHtml(wxWindow* parent, int x, int y, int width, int height, long style)
    : wxPanel(parent, wxID_ANY, wxPoint(x, y), wxSize(width, height),
              style | wxVSCROLL | wxHSCROLL | wxFULL_REPAINT_ON_RESIZE, "panel"),
      pageTimer(this),
      loaderTimer(this) {
    // The back buffer carries the whole picture; the toolkit must not erase.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    lines = new PointerList;

    // CreateScreenSurface below sizes the surface from these two members, so they must be set
    // first.
    GetClientSize(&clientWidth, &clientHeight);
    pageWidth = (float)clientWidth;
    pageHeight = (float)clientHeight;

    SetCursor(wxCursor(wxCURSOR_ARROW));
    DragAcceptFiles(true);

    popupMenu = new wxMenu;
    popupMenu->Append(104, "Back in frame");
    popupMenu->Append(100, "Copy link to clipboard");
    popupMenu->Append(105, "Edit...");
    // The handler is bound to the menu itself and so cannot outlive the pointer it captures.
    popupMenu->Bind(wxEVT_MENU, [menu = popupMenu](wxCommandEvent& event) { PopupMenuCallback(*menu, event); });

    // There is no surface yet, so the page size for the bars comes from the window's own client
    // area.
    SetScrollbars(kScrollUnitPixels, kScrollUnitPixels, 0, 0, 0, 0);

    if (DisplayDepth() == 8) BuildPalette();

    // This must come before the copies below, or the first view would take the built-in values.
    // When the last view has gone, the next one created reads the profile again.
    if (ViewInstanceCount++ == 0) ReadSharedSettings();

    // Each view works on its own copy, so a later change of the shared values reaches only views
    // created after it.
    fontFamily = SharedFontFamily;
    fontStyle = SharedFontStyle;
    fontWeight = SharedFontWeight;
    fontSizeN0 = SharedFontSizes[0];
    fontSizeH1 = SharedFontSizes[1];
    fontSizeH2 = SharedFontSizes[2];
    fontSizeH3 = SharedFontSizes[3];
    fontSizeH4 = SharedFontSizes[4];
    fontSizeH5 = SharedFontSizes[5];
    fontSizeH6 = SharedFontSizes[6];
    fontSize = fontSizeN0;

    // The surface has to exist before ApplyBaseFont, which otherwise sets the font on the panel
    // alone.
    surface = CreateScreenSurface();
    ApplyBaseFont();
}

void wxHtml::ReadSharedSettings() {
    static const char* const keys[7] = {"N0", "H1", "H2", "H3", "H4", "H5", "H6"};
    for (int i = 0; i < 7; ++i) SharedFontSizes[i] = ReadPositive(keys[i], kDefaultFontSizes[i]);
    // For the other request limits MaxRequests keeps its value, and the profile key is neither
    // read nor written.
    if (CurrentDeliverable().requestLimit == RequestLimit::FromProfile)
        MaxRequests = ReadPositive("MaxRequests", kDefaultMaxRequests);
    SharedFontFamily = ReadCode("Family", kFamilies, kFontDefault, "wxDEFAULT");
    SharedFontStyle = ReadCode("Style", kStyles, kFontStyleNormal, "wxNORMAL");
    SharedFontWeight = ReadCode("Weight", kWeights, kFontWeightNormal, "wxNORMAL");
}

// Teardown goes from activity to data: timers, loads and child frames end first, then the page's
// lists are freed, and what the views share goes with the last view.
wxHtml::~wxHtml() {
    // A tick during the teardown below would run on a half-destroyed view.
    pageTimer.Stop();
    loaderTimer.Stop();

    Stop();
    DeleteFrames();
    {
        wxBusyCursor busy;
        DeleteLinkAreas();
        DeleteHistory();
        DeleteImageMaps();
        // The lines in the list are deleted before the list object that holds them.
        DeletePageLines(*lines);
        delete lines;
        lines = nullptr;
        DeleteElements(lineElements);
        DeleteElements(detachedElements);
        lastElement = nullptr;
        DeletePendingLoads(imageQueue);
        DeletePendingLoads(mediaQueue);
        ClearStyleStack();
    }
    // Released with free, so documentText must come from malloc or its relatives, never from new.
    free(documentText);
    documentText = nullptr;
    delete popupMenu;
    popupMenu = nullptr;

    // The cache and the report window serve several views, so only the last view to go may release
    // them.
    if (--ViewInstanceCount == 0) {
        wxHtml::ClearCache();
        if (wxTextCtrl* window = OutputWindow.get()) {
            OutputWindow = nullptr;
            delete window;
        }
    }
}

// The queue holds untyped pointers and owns the loads behind them. Each is taken off before it is
// deleted, and the queue is left empty.
void DeletePendingLoads(PointerList& queue) {
    void* data = nullptr;
    while (queue.PopFront(data)) delete static_cast<PendingLoad*>(data);
}

// ---------------------------------------------------------------- surface

int wxHtml::DisplayDepth() const { return displayDepthOverride ? displayDepthOverride : wxDisplayDepth(); }

// Passing 0 returns to the real depth. NearestColour follows a change at once, but the palette is
// built only in the constructor, by the depth that holds then.
void wxHtml::SetDisplayDepthOverride(int depth) { displayDepthOverride = depth; }

void wxHtml::SetDrawSurface(std::unique_ptr<DrawSurface> s) {
    // screenSurface points into the object that surface owns, so it is cleared before the move
    // below destroys that object. Being null, it also tells GetViewClientSize to ask the new
    // surface for its size.
    screenSurface = nullptr;
    surface = std::move(s);
    // A null surface is accepted: the view then has none, and its font and client size stay as
    // they were.
    if (surface) {
        surface->SetScrollOrigin(scrollX, scrollY);
        ApplyBaseFont();
        GetViewClientSize(&clientWidth, &clientHeight);
    }
}

// Gives the surface and the panel the same font, built from the normal text size and this view's
// family, style and weight.
void wxHtml::ApplyBaseFont() {
    FontDesc font(fontSizeN0, fontFamily, fontStyle, fontWeight, false);
    if (surface) surface->SetFont(font);
    // Form controls take the panel's font.
    SetFont(FindOrCreateFont(font));
}

std::unique_ptr<DrawSurface> wxHtml::CreateScreenSurface() {
    auto screen = std::make_unique<WxDrawSurface>(clientWidth, clientHeight);
    // A second pointer that does not own the surface. The caller must keep the returned object in
    // surface, as the constructor does, or this pointer would dangle.
    screenSurface = screen.get();
    return screen;
}

// A test surface stands for the window: its page size is the client size, so
// layout does not depend on the room the toolkit's scroll bars take.
void wxHtml::GetViewClientSize(int* width, int* height) const {
    if (surface && !screenSurface) surface->GetPageSize(width, height);
    else GetClientSize(width, height);
}

// ---------------------------------------------------------------- scrolling

void wxHtml::SetScrollbars(int pixelsPerUnitX, int pixelsPerUnitY, int unitsX, int unitsY, int xPos, int yPos) {
    (void)pixelsPerUnitX;
    (void)pixelsPerUnitY;
    // The pixels per unit are ignored because scrolling here uses kScrollUnitPixels throughout.
    // Negative ranges count as 0.
    scrollUnitsX = unitsX < 0 ? 0 : unitsX;
    scrollUnitsY = unitsY < 0 ? 0 : unitsY;
    UpdateScrollbars(xPos, yPos);
}

// The one place that sets viewStartX and viewStartY: it clamps the wanted position to the present
// window size and range, then shows the result on both bars. Positions, ranges and pages are in
// scroll units, not pixels.
void wxHtml::UpdateScrollbars(int xPos, int yPos) {
    int w = 0, h = 0;
    GetViewClientSize(&w, &h);
    int pageX = w / kScrollUnitPixels, pageY = h / kScrollUnitPixels;
    viewStartX = ClampScroll(xPos, scrollUnitsX, pageX);
    viewStartY = ClampScroll(yPos, scrollUnitsY, pageY);
    SetScrollbar(wxHORIZONTAL, viewStartX, pageX, scrollUnitsX);
    SetScrollbar(wxVERTICAL, viewStartY, pageY, scrollUnitsY);
}

// With 100 units and a page of 30 the last position is 70, so 90 becomes 70. With 20 units the
// page holds them all, the limit is -10 and the result is 0; the test for negatives must therefore
// come last.
int wxHtml::ClampScroll(int pos, int units, int page) {
    int most = units - page;
    if (pos > most) pos = most;
    return pos < 0 ? 0 : pos;
}

void wxHtml::GetViewStart(int* x, int* y) const {
    // Either pointer may be null when the caller wants only one axis.
    if (x) *x = viewStartX;
    if (y) *y = viewStartY;
}

void wxHtml::GetScrollUnits(int* x, int* y) const {
    if (x) *x = scrollUnitsX;
    if (y) *y = scrollUnitsY;
}

void wxHtml::Scroll(int x, int y) {
    int oldX = viewStartX, oldY = viewStartY;
    // A negative coordinate keeps that axis where it is, though it is still clamped again in case
    // the window or range has changed.
    UpdateScrollbars(x < 0 ? viewStartX : x, y < 0 ? viewStartY : y);
    // Positions are compared after clamping, so scrolling further at either end of the page causes
    // no repaint.
    if (oldX != viewStartX || oldY != viewStartY) Refresh(false);
}

void wxHtml::OnScrollWin(wxScrollWinEvent& event) {
    bool vertical = event.GetOrientation() == wxVERTICAL;
    int pos = vertical ? viewStartY : viewStartX;
    int w = 0, h = 0;
    GetViewClientSize(&w, &h);
    int page = (vertical ? h : w) / kScrollUnitPixels;
    // A window smaller than one unit would give a page of 0, and paging would not move at all.
    if (page < 1) page = 1;
    wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLLWIN_TOP) pos = 0;
    else if (type == wxEVT_SCROLLWIN_BOTTOM) pos = vertical ? scrollUnitsY : scrollUnitsX;
    else if (type == wxEVT_SCROLLWIN_LINEUP) pos -= 1;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN) pos += 1;
    else if (type == wxEVT_SCROLLWIN_PAGEUP) pos -= page;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN) pos += page;
    else pos = event.GetPosition();
    if (pos < 0) pos = 0;  // Scroll reads a negative position as "keep"
    // The -1 leaves the other axis alone. A position past the end, such as the full range taken
    // for the bottom, is brought back by the clamping in UpdateScrollbars.
    if (vertical) Scroll(-1, pos);
    else Scroll(pos, -1);
}

// ---------------------------------------------------------------- settings

void wxHtml::SetSansSerif(int sansSerif) {
    // The default family stands for sans serif and Roman for serif. This view and views created
    // later take the change; other open views keep their family, and no font is applied here.
    SharedFontFamily = sansSerif ? kFontDefault : kFontRoman;
    fontFamily = SharedFontFamily;
}

int wxHtml::IsSansSerif() { return SharedFontFamily == kFontDefault ? 1 : 0; }

void wxHtml::BuildPalette() {
    const PaletteTable& t = ThePaletteTable();
    palette.Create(256, t.red, t.green, t.blue);
}

// Colours are packed as 0xRRGGBB. On an 8-bit display the result is the palette colour with the
// smallest squared distance over the three channels; at other depths the colour is returned
// unchanged. For example 0xC8C8C8 (200 per channel) becomes 0xCCCCCC (204), at distance 3 * 16 =
// 48, ahead of the named grey 192 at 3 * 64 = 192.
long wxHtml::NearestColour(long rgb) {
    if (DisplayDepth() != 8) return rgb;
    const PaletteTable& t = ThePaletteTable();
    int r = (int)((rgb >> 16) & 0xFF), g = (int)((rgb >> 8) & 0xFF), b = (int)(rgb & 0xFF);
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        long dr = r - t.red[i], dg = g - t.green[i], db = b - t.blue[i];
        long d = dr * dr + dg * dg + db * db;
        // Strictly less, so of equal entries the lowest index wins: black is found at 0, not again
        // at 216. The starting distance of -1 makes the first entry count as best.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return (long)t.red[best] << 16 | (long)t.green[best] << 8 | (long)t.blue[best];
}

// ---------------------------------------------------------------- About page

RefString wxHtml::AboutPageText() {
    const Deliverable& d = CurrentDeliverable();
    RefString text = "<HTML><HEAD><TITLE>About TARPA</TITLE></HEAD><BODY><H3>TARPA version ";
    text += "2.17";
    text += " is a portable WWW browser using wxWindows.</H3>";
    text += "<P><FONT size=+2><B>";
    // The deliverable's texts may be null, and a null adds nothing to the page.
    text += d.aboutNotice ? d.aboutNotice : "";
    text += "<BR>";
    text += d.aboutNote ? d.aboutNote : "";
    text += "</B></FONT>";
    if (d.aboutSecurityParagraph) text += d.aboutSecurityParagraph;
    text += "<P>For further information see... ";
    text += "<A HREF=\"";
    text += d.homePageURL ? d.homePageURL : "";
    text += "\">the TARPA page </A>";
    text += "</BODY></HTML>";
    return text;
}

void wxHtml::ShowAbout() {
    // The history entry must be made before SetPage replaces the page being left.
    PushHistory();
    RefString text = AboutPageText();
    // SetPage takes a plain char pointer, hence the cast; the local text stays alive until the
    // call returns.
    SetPage(const_cast<char*>(text.Text()), 1);
}

// ---------------------------------------------------------------- trivial virtual operations

void wxHtml::SetCaching(int, int, const RefString&) {}

// Reports caching as off with no directory, to match SetCaching, which ignores its arguments. Null
// pointers are skipped.
void wxHtml::GetCaching(int* on, int* persistent, RefString* directory) {
    if (on) *on = 0;
    if (persistent) *persistent = 0;
    if (directory) *directory = "";
}

// From here on are defaults for derived classes to override: the notifications do nothing, and
// AcceptURL takes any URL.
void wxHtml::AddFileRoot(const RefString&, const RefString&) {}
void wxHtml::OnUnknownType(const RefString&, const RefString&) {}
void wxHtml::OnPageLoaded(const RefString&) {}
int wxHtml::AcceptURL(const RefString&) { return 1; }

int wxHtml::FetchHTTP(const RefString&, const RefString&, const RefString&, RefString*, int, int, int, int) {
    // The default fetches nothing: it returns 0 and leaves the caller's result string untouched.
    return 0;
}

int wxHtml::FetchFTP(const RefString&, const RefString&, const RefString&, RefString*, int) { return 0; }
void wxHtml::MailTo(const RefString&, const RefString&, const RefString&) {}
// 0 declines the tag, the same answer the tag handlers give.
int wxHtml::HandleCustomTag(DrawSurface*, char**, char*, char*) { return 0; }

wxHtml* wxHtml::CreateView(int x, int y, int width, int height, long style) {
    // The new view is a child window of this one, so the toolkit deletes it with its parent unless
    // it is destroyed earlier.
    return new wxHtml(this, x, y, width, height, style);
}
