// URL and attribute-text helpers shared by the whole system.
#pragma once
#include "base/RefString.h"

// Cuts a URL into scheme (without ':'), host, port (without ':'), path (after
// the host's '/', or the whole rest when there is no "//" part; the query
// stays in it) and fragment (after '#'). 0 for an empty text, else 1.
// Any out pointer may be null.
int SplitURL(const char* text, RefString* scheme, RefString* host, RefString* port,
             RefString* path, RefString* fragment);

// Resolves url against base into *result (when non-null) and returns it.
RefString CombineURL(RefString* result, const RefString& base, const RefString& url);

// The directory part of a path, in a buffer that the next call overwrites;
// null when the path has none.
const char* DirectoryOf(const char* path);

// Reads the next name or name=value item of an attribute text or comma list
// and advances the cursor past it; 0 when no item is left.
int ReadAttribute(const char** cursor, RefString* name, RefString* value);
int ReadAttribute(char** cursor, RefString* name, RefString* value);
