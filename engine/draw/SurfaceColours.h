// Colours handed from the view's shared wxColour objects to a drawing surface.
#pragma once

#include "platform/DrawSurface.h"

class wxColour;

// A missing colour draws black.
SurfaceColour ToSurfaceColour(const wxColour* colour);
// A colour of the toolkit's colour database ("RED", "DARK GREY"); black when
// the name is unknown.
SurfaceColour NamedSurfaceColour(const char* name);
