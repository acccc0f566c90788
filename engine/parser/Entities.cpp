/*
 * Turns the text of a character reference into an 8-bit character code. While a reference is open,
 * the scanner in HtmlParse asks EntityTextChar whether each character may extend it. When it ends,
 * ReferenceCharacter applies the stricter rule for a missing ";" and leaves the lookup to
 * EntityCharacter. The only data is a constant table, so calls share no changing state.
 */
#include "engine/parser/Entities.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace tarpa {
namespace {

struct Entity {
    const char* name;
    // Unsigned, so codes above 127 return as positive ints and never collide with -1.
    unsigned char code;
};

// Latin-1 160..255 in code order, then the four ASCII names and the four
// second names.
const Entity kEntities[kEntityCount] = {
    {"nbsp", 160},   {"iexcl", 161},  {"cent", 162},   {"pound", 163},  {"curren", 164},
    {"yen", 165},    {"brvbar", 166}, {"sect", 167},   {"uml", 168},    {"copy", 169},
    {"ordf", 170},   {"laquo", 171},  {"not", 172},    {"shy", 173},    {"reg", 174},
    {"macr", 175},   {"deg", 176},    {"plusm", 177},  {"sup2", 178},   {"sup3", 179},
    {"acute", 180},  {"micro", 181},  {"para", 182},   {"middot", 183}, {"cedil", 184},
    {"sup1", 185},   {"ordm", 186},   {"raquo", 187},  {"frac14", 188}, {"frac12", 189},
    {"frac34", 190}, {"iquest", 191}, {"Agrave", 192}, {"Aacute", 193}, {"Acirc", 194},
    {"Atilde", 195}, {"Auml", 196},   {"Aring", 197},  {"AElig", 198},  {"Ccedil", 199},
    {"Egrave", 200}, {"Eacute", 201}, {"Ecirc", 202},  {"Euml", 203},   {"Igrave", 204},
    {"Iacute", 205}, {"Icirc", 206},  {"Iuml", 207},   {"ETH", 208},    {"Ntilde", 209},
    {"Ograve", 210}, {"Oacute", 211}, {"Ocirc", 212},  {"Otilde", 213}, {"Ouml", 214},
    {"times", 215},  {"Oslash", 216}, {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219},
    {"Uuml", 220},   {"Yacute", 221}, {"THORN", 222},  {"szlig", 223},  {"agrave", 224},
    {"aacute", 225}, {"acirc", 226},  {"atilde", 227}, {"auml", 228},   {"aring", 229},
    {"aelig", 230},  {"ccedil", 231}, {"egrave", 232}, {"eacute", 233}, {"ecirc", 234},
    {"euml", 235},   {"igrave", 236}, {"iacute", 237}, {"icirc", 238},  {"iuml", 239},
    {"eth", 240},    {"ntilde", 241}, {"ograve", 242}, {"oacute", 243}, {"ocirc", 244},
    {"otilde", 245}, {"ouml", 246},   {"divide", 247}, {"oslash", 248}, {"ugrave", 249},
    {"uacute", 250}, {"ucirc", 251},  {"uuml", 252},   {"yacute", 253}, {"thorn", 254},
    {"yuml", 255},   {"lt", 60},      {"gt", 62},      {"quot", 34},    {"amp", 38},
    {"brkbar", 166}, {"die", 168},    {"hibar", 175},  {"Dstrok", 208},
};

}  // namespace

// "#321" gives 321 & 0xFF = 65, and "#-1" gives 255. A "#" without digits gives 0, not -1.
int EntityCharacter(const char* reference) {
    // The low byte of the number; strtoll saturates where atoi's overflow
    // would be undefined.
    if (reference[0] == '#') return (int)(std::strtoll(reference + 1, nullptr, 10) & 0xFF);
    // Case decides between entries: "Agrave" is 192, "agrave" 224.
    for (const Entity& e : kEntities)
        if (std::strcmp(e.name, reference) == 0) return e.code;
    return -1;
}

// On -1 for an unterminated reference, EndReference stores the "&" as text and rescans what
// followed it.
int ReferenceCharacter(const char* text, bool terminated) {
    if (text[0] != '#' || terminated) return EntityCharacter(text);
    size_t length = std::strlen(text);
    // The length tests keep text[2] from being read past the end of a lone "#".
    if ((length > 1 && std::isdigit((unsigned char)text[1])) ||
        (length > 2 && (text[1] == '-' || text[1] == '+') && std::isdigit((unsigned char)text[2])))
        return EntityCharacter(text);
    return -1;
}

const char* EntityName(int i) { return kEntities[i].name; }
// Codes can repeat: "brvbar" and "brkbar" both give 166.
int EntityCode(int i) { return kEntities[i].code; }

// Accepts "#-5" but ends "#5-" before the "-", since a sign fits only at length 1.
bool EntityTextChar(unsigned char c, const char* text, int length) {
    if (length == 0 || std::isalnum(c)) return true;  // the opening "#", "!" or "/" too
    // The sign that the number after the "#" may start with.
    return length == 1 && text[0] == '#' && (c == '-' || c == '+');
}

}  // namespace tarpa
