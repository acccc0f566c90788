/*
 * Reduces toolkit colours, given by pointer or by database name, to red, green and blue for a
 * drawing surface; alpha is dropped.
 */
#include "engine/draw/SurfaceColours.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>

SurfaceColour ToSurfaceColour(const wxColour* colour) {
    if (!colour || !colour->IsOk()) return SurfaceColour(0, 0, 0);
    return SurfaceColour(colour->Red(), colour->Green(), colour->Blue());
}

SurfaceColour NamedSurfaceColour(const char* name) {
    wxColour c = wxTheColourDatabase->Find(wxString::FromAscii(name));
    return c.IsOk() ? SurfaceColour(c.Red(), c.Green(), c.Blue()) : SurfaceColour(0, 0, 0);
}
