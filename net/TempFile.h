// Temporary files for fetched documents.
#pragma once

#include "base/RefString.h"

// Creates a new empty file named directory + eight hexadecimal digits +
// extension with O_EXCL|O_NOFOLLOW and mode 0600, drawing a new number on a
// clash. Returns the open descriptor (-1 on failure) and sets *name.
int CreateTempFile(const char* directory, const char* extension, RefString* name);

// "%s%0.8lX%s" of directory, a random number and extension, created empty,
// exclusively and private to the user; retried until the name is new.
RefString MakeTempFileName(const char* directory, const char* extension);
int NextRandom();

// Where the numbers of the names come from (NextRandom); a test puts its own
// sequence here to make names clash.
using TempNameSource = int (*)();
extern TempNameSource TempNameNumber;
