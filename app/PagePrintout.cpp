#include "app/PagePrintout.h"

#include <wx/dcmemory.h>

#include <memory>

#include "engine/elements/PageElement.h"
#include "engine/view/wxHtml.h"
#include "platform/wx/WxDrawSurface.h"

namespace {

// Printing lays the page out exactly as the screen does: text is measured
// with screen metrics, one logical unit is one screen pixel, and the device
// scale takes it to the printer's resolution. Pages other than the wanted one
// are drawn into a sink; the framework starts and ends the printer's pages.
class PageSurface : public WxDCSurface {
public:
    PageSurface(wxDC* printer, int wantedPage, double scaleX, double scaleY)
        : WxDCSurface(nullptr, true), printer_(printer), wanted_(wantedPage), sx_(scaleX), sy_(scaleY),
          sinkBitmap_(1, 1), screenBitmap_(1, 1) {
        sinkDC_.SelectObject(sinkBitmap_);
        screenDC_.SelectObject(screenBitmap_);
        screenMetrics_ = std::make_unique<WxDCSurface>(&screenDC_);
        ShowPage();
    }
    ~PageSurface() override {
        SetDC(nullptr);
        sinkDC_.SelectObject(wxNullBitmap);
        screenDC_.SelectObject(wxNullBitmap);
    }
    void GetTextExtent(const char* text, int length, float* width, float* height, float* descent) override {
        screenMetrics_->SetFont(GetFont());
        screenMetrics_->GetTextExtent(text, length, width, height, descent);
    }
    void StartPage() override {
        ++page_;
        ShowPage();
    }
    void EndPage() override {}
    int Pages() const { return page_; }

private:
    void ShowPage() {
        wxDC* dc = page_ == wanted_ && printer_ ? printer_ : static_cast<wxDC*>(&sinkDC_);
        dc->SetUserScale(sx_, sy_);
        SetDC(dc);
    }

    wxDC* printer_;
    int wanted_, page_ = 1;
    double sx_, sy_;
    wxBitmap sinkBitmap_, screenBitmap_;
    wxMemoryDC sinkDC_, screenDC_;
    std::unique_ptr<WxDCSurface> screenMetrics_;
};

}  // namespace

PagePrintout::PagePrintout(wxHtml* v, const wxString& title) : wxPrintout(title), view(v) {}

int PagePrintout::LayOut(int page) {
    if (!view || !view->documentText) return 1;
    int sx = 0, sy = 0, px = 0, py = 0;
    GetPPIScreen(&sx, &sy);
    GetPPIPrinter(&px, &py);
    double scaleX = sx > 0 && px > 0 ? (double)px / sx : 1.0;
    double scaleY = sy > 0 && py > 0 ? (double)py / sy : 1.0;
    int pages = 1;
    PageElement* last = view->lastElement;
    {
        PageSurface surface(page > 0 ? GetDC() : nullptr, page, scaleX, scaleY);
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
    pageCount = LayOut(0);
    counted = true;
}

bool PagePrintout::HasPage(int page) { return page >= 1 && page <= pageCount; }

void PagePrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
    // Some printers ask before they prepare.
    if (!counted) CountPages();
    *minPage = *pageFrom = 1;
    *maxPage = *pageTo = pageCount;
}

bool PagePrintout::OnPrintPage(int page) {
    if (!GetDC() || !GetDC()->IsOk()) return false;
    LayOut(page);
    return true;
}
