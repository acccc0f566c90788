// Shared body of the four programs' main(): the program names its descriptor
// and the optional pieces it links in, then the toolkit takes over.
#pragma once
#include "base/Deliverable.h"

int RunProgram(const Deliverable& deliverable, int argc, char** argv);
