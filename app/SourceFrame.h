// A window of its own that shows a text (a page's source or its regenerated
// HTML) as plain text, and can save it.
#pragma once

#include <wx/frame.h>

class wxHtml;

class SourceFrame : public wxFrame {
public:
    enum { kCmdClose = 1, kCmdSaveAs = 9 };

    SourceFrame(const wxString& title, int x, int y, int width, int height);
    ~SourceFrame() override;

    // Lays the text out once as plain text: no tag in it is read.
    void ShowText(const char* text);
    void OnMenuCommand(int id);
    // A source window can always be closed.
    bool OnClose() { return true; }
    // Closes the window, once the layout of its text (which lets the window
    // run) has returned.
    void CloseWhenIdle();

    wxHtml* htmlView = nullptr;  // owned
    bool closePending = false;

private:
    void OnSizeEvent(wxSizeEvent& event);
};
