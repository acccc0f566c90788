// Character entity references of the document text (8-bit, ISO 8859-1).
#pragma once

namespace tarpa {

// Number of names in the table.
constexpr int kEntityCount = 104;

// The character that the text of a reference (without "&" and ";") stands
// for, or -1 when the reference gives none. Numeric references ("#65") are
// read like atoi and reduced to 8 bits; names are compared with case.
int EntityCharacter(const char* reference);

// What a reference whose text is text gives, read as the document's text
// reads it: the character, or -1. Unterminated (no ";"), "#" counts only
// with a number after it.
int ReferenceCharacter(const char* text, bool terminated);

// Entry i of the name table (0 <= i < kEntityCount), for tests and tools.
const char* EntityName(int i);
int EntityCode(int i);

// Whether c may continue an open reference whose text so far is
// text[0..length): a reference that meets any other character ends there
// without a ";".
bool EntityTextChar(unsigned char c, const char* text, int length);

}  // namespace tarpa
