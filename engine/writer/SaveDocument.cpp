/*
 * Asks the user for a file name and saves the page's generated HTML under it.
 */
#include <wx/filedlg.h>

#include "engine/view/wxHtml.h"
#include "platform/wx/Latin1.h"

int wxHtml::SaveDocument() {
    wxString chosen = wxFileSelector("Save file", wxString(), FileNameToWx(ProposedFileName().Text()), "html", "*",
                                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    if (chosen.empty()) return 0;
    if (!SaveGeneratedHtml(WxToFileName(chosen).c_str())) return 0;
    // Cancelling or a failed save returns earlier, so the flag then keeps its value.
    modified = 0;
    return 1;
}
