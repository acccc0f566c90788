// The legacy font codes (families 70-75, styles 90/93/94, weights 90/91/92)
// turned into toolkit fonts. The codes are mapped one by one on purpose: the
// toolkit's numeric values changed (weights are 100-900 now), so passing a
// legacy number through unchanged would pick the wrong font.
#pragma once

#include <wx/font.h>

#include "platform/DrawSurface.h"

wxFontFamily MapFontFamily(int family);  // unknown codes: default family
wxFontStyle MapFontStyle(int style);     // unknown codes: normal
wxFontWeight MapFontWeight(int weight);  // 90 normal, 91 light, 92 bold; unknown: normal

// The shared font for a description, made once and then found again; the point size
// is clamped to 1..256 here and nowhere earlier. The font lives until the
// toolkit shuts down.
const wxFont& FindOrCreateFont(const FontDesc& font);
