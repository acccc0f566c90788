// One page the view has left: where it was scrolled, its background colour
// and its URL. The view's history holds them oldest first.
#pragma once

#include "engine/base/RefString.h"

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
