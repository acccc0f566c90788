// The settings file ".TARPA" in the user's home directory, an INI file of
// "[section]" lines followed by "key=value" lines. It takes the place of the
// toolkit's old resource functions, with their reading rules:
//  - section and key names are compared ignoring (ASCII) letter case; the
//    first matching section and the first matching key in it count;
//  - blanks around names and values are ignored; lines starting with ';' are
//    comments;
//  - a missing key and a key with an empty value both read as absent: the
//    functions return false and leave *value unchanged;
//  - a text reads at most 999 characters;
//  - an integer reads as atoi would: leading blanks, an optional sign, the
//    digits up to the first other character; no digits reads as 0. Values
//    beyond the int range saturate instead of overflowing.
// Every write re-reads the file, changes or adds one key, leaves every other
// line as it was and replaces the file atomically (temporary file + rename),
// under an advisory lock, so programs running side by side keep each other's
// keys. Numbers never depend on the C locale.
#pragma once

#include <string>

bool ProfileGetString(const char* section, const char* key, std::string* value);
bool ProfileGetInt(const char* section, const char* key, int* value);
// An empty text writes "key=" (which reads back as absent). Line breaks in a
// value are written as blanks so that a value cannot add lines. A section or
// key that is empty or holds '=', '[', ']' or a line break is refused.
bool ProfileWriteString(const char* section, const char* key, const char* value);
bool ProfileWriteInt(const char* section, const char* key, int value);
// $HOME/.TARPA (the password database's home directory when HOME is unset).
std::string ProfilePath();

// The integer rule on its own, for callers that hold the text already.
int ProfileParseInt(const char* text);
