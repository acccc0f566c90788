// The one report window shared by all views (WSML Compile and Verify, the
// site check): it covers the view that showed it until HideOutputWindow.
#include <wx/textctrl.h>

#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"
#include "platform/wx/EventYield.h"
#include "platform/wx/FontMapping.h"
#include "platform/wx/Latin1.h"

void wxHtml::ShowOutputWindow() {
    Hide();
    if (wxTextCtrl* window = OutputWindow.get()) {
        window->Show();
        window->Enable();
    } else {
        window = new wxTextCtrl(GetParent(), wxID_ANY, wxString(), GetPosition(), GetSize(),
                                wxTE_MULTILINE | wxBORDER_SIMPLE, wxDefaultValidator, "textWindow");
        window->SetFont(FindOrCreateFont(FontDesc(11, kFontSwiss, kFontStyleNormal, kFontWeightNormal, false)));
        OutputWindow = window;
    }
    // So that the window is drawn before the report starts.
    YieldToEvents();
}

void wxHtml::HideOutputWindow() {
    if (wxTextCtrl* window = OutputWindow.get()) {
        window->Hide();
        window->Disable();
    }
    Show();
    // A project check leaves its view disabled while the report is read.
    Enable();
}

void wxHtml::ClearOutputWindow() {
    if (wxTextCtrl* window = OutputWindow.get()) window->Clear();
}

void wxHtml::AppendOutput(const char* text) {
    if (wxTextCtrl* window = OutputWindow.get()) window->AppendText(Latin1ToWx(text));
}

void wxHtml::AppendOutput(const RefString& text) { AppendOutput(text.Text()); }
