// One page the view has left: where it was scrolled, its background colour
// and its URL. The view's history holds them oldest first.
#pragma once

#include "base/PointerList.h"
#include "base/RefString.h"

class wxColour;

class HistoryEntry {
public:
    int scrollX = 0;
    int scrollY = 0;
    wxColour* backgroundColour = nullptr;  // shared colour, not owned
    RefString url;
};

// The most entries a view's history keeps.
constexpr int kHistoryLimit = 99;
// Appends entry (the history takes it) and drops the oldest entries past the
// limit; jumps within a page count against it as pages do.
void AppendHistoryEntry(PointerList& history, HistoryEntry* entry);
