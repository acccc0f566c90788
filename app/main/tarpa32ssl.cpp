#include "app/ProgramMain.h"

int main(int argc, char** argv) { return RunProgram(kTarpa32Ssl, argc, argv); }
