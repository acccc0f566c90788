// The modal dialog of "Configure...": the proxy host, port and exclusion
// list, the proxy, caching and cookie switches and the page font. OK applies
// them to the transfer and the view; Cancel and the close box apply nothing.
// The local-file viewer has no transfer and no cache: its dialog has no
// cookie switch, its proxy rows start empty and unchecked, its caching boxes
// show what the plain view reports (caching off, this session only), and OK
// applies nothing but the choice of font.
#pragma once

#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxTextCtrl;
class wxHtml;

enum class ConfigDialogMode { Browser, FileViewer };

class ConfigDialog : public wxDialog {
public:
    ConfigDialog(wxWindow* parent, wxHtml* view, ConfigDialogMode mode = ConfigDialogMode::Browser);
    ~ConfigDialog() override;

    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;
    wxTextCtrl* hostText = nullptr;
    wxTextCtrl* portText = nullptr;
    wxTextCtrl* exclusionText = nullptr;
    wxCheckBox* proxiesBox = nullptr;
    wxCheckBox* cachingBox = nullptr;
    wxCheckBox* sessionOnlyBox = nullptr;
    wxCheckBox* sansSerifBox = nullptr;
    wxCheckBox* cookiesBox = nullptr;  // null in the 16-bit programs
    wxHtml* view;                      // not owned
    const bool fileViewer;

    // What the two buttons do; the modal run ends with either.
    void ConfigOK();
    void ConfigCancel();
};
