// The view's document as printed pages, for the toolkit's printing framework.
// Each page is one layout pass of the document on the printer's context that
// draws only that page: the layout breaks pages itself, one per screenful,
// drawn smaller when the window is wider or taller than the paper. A page of
// frames prints as its window shows it.
#pragma once

#include <wx/print.h>

#include <memory>

class wxHtml;

class PagePrintout : public wxPrintout {
public:
    PagePrintout(wxHtml* view, const wxString& title);
    ~PagePrintout() override;

    void OnPreparePrinting() override;
    bool HasPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool OnPrintPage(int page) override;

    int PageCount() const { return pageCount; }

    class Measures;

private:
    // Lays the document out on the printer, drawing page `page` only (none
    // for 0); the count of pages the layout made.
    int LayOut(int page);
    void CountPages();
    // The user scale that takes a screen's width by height to the page.
    void PageScale(int width, int height, double* scaleX, double* scaleY);
    // A page of frames prints the picture its window shows.
    bool PrintsFrames() const;
    void PrintFrames();

    wxHtml* view;
    std::unique_ptr<Measures> measures;
    int pageCount = 1;
    bool counted = false;
};
