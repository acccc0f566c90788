#include "app/PagePrintout.h"

#include <wx/dcmemory.h>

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

}  // namespace

PagePrintout::PagePrintout(wxHtml* v, const wxString& title) : wxPrintout(title), view(v) {}

PagePrintout::~PagePrintout() = default;

int PagePrintout::LayOut(int page) {
    if (!view || !view->documentText || !GetDC()) return 1;
    GivePostScriptFontMetrics(GetDC());
    int sx = 0, sy = 0, px = 0, py = 0;
    GetPPIScreen(&sx, &sy);
    GetPPIPrinter(&px, &py);
    double scaleX = sx > 0 && px > 0 ? (double)px / sx : 1.0;
    double scaleY = sy > 0 && py > 0 ? (double)py / sy : 1.0;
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
