/*
 * Gets the answers the mail commands need, from the profile, from a replacement function when one
 * is set, or from a modal dialog. AskMailText leaves answer untouched when its dialog is
 * cancelled.
 */
#include "app/MailPrompt.h"

#include "platform/Profile.h"
#include "platform/wx/Latin1.h"

#include <wx/textdlg.h>

std::function<bool(const char*, const char*, bool, std::string*)> MailPrompt;

bool AskMailText(const char* message, const char* caption, bool masked, std::string* answer) {
    if (MailPrompt) return MailPrompt(message, caption, masked, answer);
    long style = wxOK | wxCANCEL | wxCENTRE;
    wxString text;
    if (masked) {
        wxPasswordEntryDialog dialog(nullptr, message, caption, "", style);
        if (dialog.ShowModal() != wxID_OK) return false;
        text = dialog.GetValue();
    } else {
        wxTextEntryDialog dialog(nullptr, message, caption, "", style);
        if (dialog.ShowModal() != wxID_OK) return false;
        text = dialog.GetValue();
    }
    *answer = WxToLatin1(text);
    // Overwrites this local copy of the password; the caller has to wipe the one in answer.
    if (masked) text.assign(text.length(), ' ');
    return true;
}

bool ProfileTextOrAsk(const char* key, const char* message, const char* caption, std::string* value) {
    if (ProfileGetString("TARPA", key, value)) return true;
    value->clear();
    return AskMailText(message, caption, false, value);
}

void WipeText(std::string& text) {
    // Writing through volatile keeps the compiler from dropping stores to a string that is about
    // to be emptied.
    volatile char* p = text.empty() ? nullptr : &text[0];
    for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}
