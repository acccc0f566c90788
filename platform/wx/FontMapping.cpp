#include "platform/wx/FontMapping.h"

#include <wx/gdicmn.h>

#include <map>
#include <tuple>

#include "platform/wx/Latin1.h"

wxFontFamily MapFontFamily(int family) {
    switch (family) {
        case kFontDecorative: return wxFONTFAMILY_DECORATIVE;
        case kFontRoman: return wxFONTFAMILY_ROMAN;
        case kFontScript: return wxFONTFAMILY_SCRIPT;
        case kFontSwiss: return wxFONTFAMILY_SWISS;
        // Teletype text (TT, PRE) asks for this family and needs fixed pitch.
        case kFontModern: return wxFONTFAMILY_MODERN;
        default: return wxFONTFAMILY_DEFAULT;
    }
}

wxFontStyle MapFontStyle(int style) {
    switch (style) {
        case kFontItalic: return wxFONTSTYLE_ITALIC;
        case kFontSlant: return wxFONTSTYLE_SLANT;
        default: return wxFONTSTYLE_NORMAL;
    }
}

wxFontWeight MapFontWeight(int weight) {
    switch (weight) {
        case kFontLight: return wxFONTWEIGHT_LIGHT;
        case kFontBold: return wxFONTWEIGHT_BOLD;
        default: return wxFONTWEIGHT_NORMAL;
    }
}

const wxFont& FindOrCreateFont(const FontDesc& desc) {
    // Keyed on the mapped values, so codes that map alike share one font.
    using Key = std::tuple<int, int, int, int, bool, std::string>;
    static std::map<Key, wxFont*> fonts;
    Key key(ClampPointSize(desc.pointSize), MapFontFamily(desc.family), MapFontStyle(desc.style),
            MapFontWeight(desc.weight), desc.underlined, desc.faceName);
    auto it = fonts.find(key);
    if (it != fonts.end()) return *it->second;
    // The toolkit's font list owns the font and frees it at shut-down.
    wxFont* font = wxTheFontList->FindOrCreateFont(std::get<0>(key), MapFontFamily(desc.family),
                                                   MapFontStyle(desc.style), MapFontWeight(desc.weight),
                                                   desc.underlined, Latin1ToWx(desc.faceName));
    fonts.emplace(key, font);
    return *font;
}
