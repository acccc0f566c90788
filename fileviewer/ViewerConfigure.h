// The configuration dialog of the local-file viewer: the browser's dialog
// without its cookie switch. The viewer has no transfer and no cache, so the
// proxy rows start empty and unchecked, the caching boxes show what the plain
// view reports (caching off, this session only), and OK applies nothing but
// the choice of font. The main window then writes the settings as always.
#pragma once

#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxTextCtrl;
class wxHtml;
class BrowserFrame;

class ViewerConfigDialog : public wxDialog {
public:
    ViewerConfigDialog(wxWindow* parent, wxHtml* view);
    ~ViewerConfigDialog() override;

    // The OK and Cancel buttons; each ends the modal run.
    void Ok();
    void Cancel();

    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;
    wxTextCtrl* hostText = nullptr;
    wxTextCtrl* portText = nullptr;
    wxTextCtrl* exclusionText = nullptr;
    wxCheckBox* proxiesBox = nullptr;
    wxCheckBox* cachingBox = nullptr;
    wxCheckBox* sessionOnlyBox = nullptr;
    wxCheckBox* sansSerifBox = nullptr;
    wxHtml* view;  // the main window's view, not owned
};

// Runs the dialog for the window's view until OK or Cancel: the viewer's
// Configure command.
void RunViewerConfiguration(BrowserFrame& frame);
