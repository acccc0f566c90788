/*
 * Turns colour names and RGB numbers into shared wxColour objects. Both functions create an object
 * on first need and hand out the same pointer afterwards, so callers must neither delete nor
 * modify it.
 */
#include <wx/colour.h>

#include <map>
#include <strings.h>

#include "engine/view/wxHtml.h"

namespace {
struct NamedColour {
    const char* name;
    unsigned char red, green, blue;
};
const NamedColour kHtmlColours[16] = {
    {"aqua", 0, 255, 255},   {"black", 0, 0, 0},       {"blue", 0, 0, 255},     {"gray", 128, 128, 128},
    {"fuchsia", 255, 0, 255}, {"green", 0, 128, 0},    {"lime", 0, 255, 0},     {"maroon", 128, 0, 0},
    {"navy", 0, 0, 128},     {"olive", 128, 128, 0},   {"purple", 128, 0, 128}, {"red", 255, 0, 0},
    {"silver", 192, 192, 192}, {"teal", 0, 128, 128},  {"white", 255, 255, 255}, {"yellow", 255, 255, 0}};
// Index of silver in the table above; it has to follow if the entries are reordered.
const int kSilver = 12;
}  // namespace

wxColour* FindHtmlColour(const char* name) {
    static wxColour* table[16] = {};
    if (!table[0])
        for (int i = 0; i < 16; ++i)
            table[i] = new wxColour(kHtmlColours[i].red, kHtmlColours[i].green, kHtmlColours[i].blue);
    if (name)
        for (int i = 0; i < 16; ++i)
            if (strcasecmp(name, kHtmlColours[i].name) == 0) return table[i];
    return table[kSilver];
}

wxColour* SharedColour(long rgb) {
    static std::map<long, wxColour*> colours;
    // Drops everything above 24 bits, so 0x1FF0000 and 0xFF0000 share one entry.
    rgb &= 0xFFFFFF;
    // A reference to the map's slot, so the new object is stored by the assignment below.
    wxColour*& c = colours[rgb];
    if (!c) c = new wxColour((unsigned char)(rgb >> 16), (unsigned char)(rgb >> 8), (unsigned char)rgb);
    return c;
}
