// The font metrics of the toolkit's PostScript printer.
//
// That printer measures text with the Adobe font metric files of the standard
// PostScript fonts, looked for under names of its own in one directory; where
// it finds none it takes every character as half an em wide, and printed
// words then overlap or stand apart. The system's metric-compatible
// replacements of those fonts (what a PostScript interpreter draws for the
// standard names) carry the same metrics under other names: a private
// directory of the process offers them under the toolkit's.
#pragma once

class wxDC;

// Points a PostScript printer's context at the system's font metrics, unless
// its settings name metrics already or the system has none. Any other context
// is left alone. Must come before the context measures any text.
void GivePostScriptFontMetrics(wxDC* dc);
