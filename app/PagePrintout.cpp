#include "app/PagePrintout.h"

#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/image.h>
#include <wx/strconv.h>

#include <algorithm>
#include <memory>

#include "engine/elements/PageElement.h"
#include "engine/view/wxHtml.h"
#include "platform/wx/PostScriptMetrics.h"
#include "platform/wx/WxDrawSurface.h"

namespace {

// Measures text on the printer's context and sets nothing there but the
// font: a printer may not be drawn on (pens, colours) before its document
// starts, and the layout counts pages before that.
class PrinterMetrics : public WxDCSurface {
public:
    explicit PrinterMetrics(wxDC* printer) : WxDCSurface(nullptr, true) { SetDC(printer); }

    // The page drawn on the same context sets its own fonts there: before a
    // measure the context gets this one back.
    PrinterMetrics& In(const FontDesc& font) {
        SetFont(font);
        if (dc_ && !(dc_->GetFont() == applied_)) ApplyFont();
        return *this;
    }

protected:
    void ApplyFont() override {
        WxDCSurface::ApplyFont();
        if (dc_) applied_ = dc_->GetFont();
    }
    void ApplyTextColours() override {}
    void ApplyPen() override {}
    void ApplyBrush() override {}
    void ApplyOrigin() override {}

private:
    wxFont applied_;
};

}  // namespace

// What one print measures with, kept over its passes: each word is measured
// on the printer once, not once per page.
class PagePrintout::Measures {
public:
    explicit Measures(wxDC* printer) : printer(printer), screenBitmap_(1, 1) {
        screenDC_.SelectObject(screenBitmap_);
        screen = std::make_unique<WxDCSurface>(&screenDC_);
        printerMetrics = std::make_unique<PrinterMetrics>(printer);
    }
    ~Measures() {
        screen.reset();
        screenDC_.SelectObject(wxNullBitmap);
    }

    wxDC* const printer;
    std::unique_ptr<PrinterMetrics> printerMetrics;
    std::unique_ptr<WxDCSurface> screen;

private:
    wxBitmap screenBitmap_;
    wxMemoryDC screenDC_;
};

namespace {

// The page is laid out as the screen lays it out, one logical unit to one
// screen pixel, the device scale taking it to the printer's resolution. The
// widths of text are measured on the printer, with the fonts it draws at its
// own scale, so that each word is placed where the printed words before it
// end. Heights come from the screen: a PostScript printer gives every font
// its em as height and no descent, which would pack lines tighter than the
// fonts draw and break pages elsewhere than one screenful; where the printer
// measures heights itself (through the same text layout as the screen) they
// are the screen's anyway. Every pass measures on the printer, whichever page
// it draws, so that all passes break lines and pages alike. Pages other than
// the wanted one are drawn into a sink; the framework starts and ends the
// printer's pages.
class PageSurface : public WxDCSurface {
public:
    PageSurface(PagePrintout::Measures& measures, int wantedPage, double scaleX, double scaleY)
        : WxDCSurface(nullptr, true), measures_(measures), printer_(measures.printer), wanted_(wantedPage),
          sx_(scaleX), sy_(scaleY), sinkBitmap_(1, 1) {
        sinkDC_.SelectObject(sinkBitmap_);
        printer_->SetUserScale(sx_, sy_);
        ShowPage();
    }
    ~PageSurface() override {
        SetDC(nullptr);
        sinkDC_.SelectObject(wxNullBitmap);
    }
    void GetTextExtent(const char* text, int length, float* width, float* height, float* descent) override {
        Metrics().GetTextExtent(text, length, width, nullptr, nullptr);
        if (!height && !descent) return;
        measures_.screen->SetFont(GetFont());
        measures_.screen->GetTextExtent(text, length, nullptr, height, descent);
    }
    bool MeasuresWordsAsSum() override { return Metrics().MeasuresWordsAsSum(); }
    size_t MeasureAhead(const char* text, size_t length) override { return Metrics().MeasureAhead(text, length); }
    void StartPage() override {
        ++page_;
        ShowPage();
    }
    void EndPage() override {}
    int Pages() const { return page_; }

private:
    PrinterMetrics& Metrics() { return measures_.printerMetrics->In(GetFont()); }
    void ShowPage() {
        wxDC* dc = page_ == wanted_ ? printer_ : static_cast<wxDC*>(&sinkDC_);
        dc->SetUserScale(sx_, sy_);
        SetDC(dc);
    }

    PagePrintout::Measures& measures_;
    wxDC* printer_;
    int wanted_, page_ = 1;
    double sx_, sy_;
    wxBitmap sinkBitmap_;
    wxMemoryDC sinkDC_;
};

// The last page a printout answers before the printer has measured it.
constexpr int kUncountedLastPage = 9999;

// The toolkit's PostScript printer takes the bytes of a text from the C
// library's conversion for the current locale, and under the C locale that
// conversion drops every text with a letter beyond ASCII; its fonts are set
// in ISO 8859-1, the page's own encoding. While it draws or measures, that
// conversion is ISO 8859-1.
class Latin1Text {
public:
    explicit Latin1Text(wxDC* dc) {
        if (!wxDynamicCast(dc, wxPostScriptDC)) return;
        saved_ = &wxConvLibc;
        wxConvLibcPtr = &wxConvISO8859_1;
    }
    ~Latin1Text() {
        if (saved_) wxConvLibcPtr = saved_;
    }
    Latin1Text(const Latin1Text&) = delete;
    Latin1Text& operator=(const Latin1Text&) = delete;

private:
    wxMBConv* saved_ = nullptr;
};

// What the window shows of a view and of the frames inside it, as one
// picture of its client area.
wxImage ShownPixels(wxHtml* v) {
    int w = 0, h = 0;
    v->GetClientSize(&w, &h);
    if (w < 1 || h < 1) return wxImage();
    wxBitmap bitmap(w, h, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        if (WxDrawSurface* surface = v->GetScreenSurface()) surface->CopyTo(dc);
    }
    wxImage image = bitmap.ConvertToImage();
    for (PointerListNode* n = v->childFrames.head; n; n = n->next) {
        wxHtml* child = static_cast<wxHtml*>(n->data);
        if (!child || !child->IsShown()) continue;
        wxImage shown = ShownPixels(child);
        if (!shown.IsOk()) continue;
        wxPoint at = child->GetPosition();
        image.Paste(shown, at.x, at.y);
    }
    return image;
}

}  // namespace

void PagePrintout::PageScale(int width, int height, double* scaleX, double* scaleY) {
    // One screen pixel to one pixel of the printer's resolution; smaller
    // where a screenful would not fit the paper.
    int sx = 0, sy = 0, px = 0, py = 0;
    GetPPIScreen(&sx, &sy);
    GetPPIPrinter(&px, &py);
    *scaleX = sx > 0 && px > 0 ? (double)px / sx : 1.0;
    *scaleY = sy > 0 && py > 0 ? (double)py / sy : 1.0;
    int pageW = 0, pageH = 0;
    GetPageSizePixels(&pageW, &pageH);
    double fit = 1.0;
    if (width > 0 && pageW > 0) fit = std::min(fit, pageW / (width * *scaleX));
    if (height > 0 && pageH > 0) fit = std::min(fit, pageH / (height * *scaleY));
    *scaleX *= fit;
    *scaleY *= fit;
}

bool PagePrintout::PrintsFrames() const { return view && !view->childFrames.IsEmpty(); }

PagePrintout::PagePrintout(wxHtml* v, const wxString& title) : wxPrintout(title), view(v) {}

PagePrintout::~PagePrintout() = default;

int PagePrintout::LayOut(int page) {
    if (!view || !view->documentText || !GetDC()) return 1;
    // A frameset is printed as its frames show it, on one page.
    if (PrintsFrames()) {
        if (page == 1) PrintFrames();
        return 1;
    }
    GivePostScriptFontMetrics(GetDC());
    Latin1Text latin1(GetDC());
    // The page is laid out as wide as the window; a window wider than the
    // paper gives a page drawn smaller, so that every line ends on it.
    double scaleX = 1, scaleY = 1;
    PageScale(view->clientWidth, view->clientHeight, &scaleX, &scaleY);
    int pages = 1;
    PageElement* last = view->lastElement;
    {
        if (!measures || measures->printer != GetDC()) measures = std::make_unique<Measures>(GetDC());
        PageSurface surface(*measures, page, scaleX, scaleY);
        view->ParseHtml(&surface);
        pages = surface.Pages();
    }
    // The pass made elements of its own; the screen's lines stay as they are.
    DeleteElements(view->detachedElements);
    view->lastElement = last;
    return pages;
}

void PagePrintout::PrintFrames() {
    wxImage shown = ShownPixels(view);
    if (!shown.IsOk()) return;
    double scaleX = 1, scaleY = 1;
    PageScale(shown.GetWidth(), shown.GetHeight(), &scaleX, &scaleY);
    wxDC* dc = GetDC();
    dc->SetUserScale(scaleX, scaleY);
    dc->DrawBitmap(wxBitmap(shown), 0, 0);
}

void PagePrintout::OnPreparePrinting() { CountPages(); }

void PagePrintout::CountPages() {
    // Lines and pages break where the printer's measures say: without its
    // context the count is not known yet. (A PostScript printer's context
    // is not ready before its document starts, but it measures.)
    if (!GetDC()) return;
    pageCount = LayOut(0);
    counted = true;
}

bool PagePrintout::HasPage(int page) { return page >= 1 && page <= pageCount; }

void PagePrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
    // Some printers ask before they prepare, and the framework asks before
    // the printer's context exists, to print every page when no dialog
    // chose some. Until the printer measured, the last page is not known:
    // the answer is then a bound that HasPage ends early.
    if (!counted) CountPages();
    *minPage = *pageFrom = 1;
    *maxPage = *pageTo = counted ? pageCount : kUncountedLastPage;
}

bool PagePrintout::OnPrintPage(int page) {
    if (!GetDC() || !GetDC()->IsOk()) return false;
    LayOut(page);
    return true;
}
