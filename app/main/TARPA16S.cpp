/*
 * Runs the program as kTarpa16S, registering no image formats beforehand.
 */
#include "app/ProgramMain.h"

int main(int argc, char** argv) { return RunProgram(kTarpa16S, argc, argv); }
