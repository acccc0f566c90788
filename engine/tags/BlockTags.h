#pragma once

#include "base/RefString.h"

// The label text of list numbering types "I" and "i": the count, taken as an
// unsigned 32-bit number, printed with "%g" (the flag is not used).
RefString ListNumberText(int count, int upper);
