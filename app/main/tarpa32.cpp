/*
 * Registers PNG and JPEG, then returns RunProgram's result for kTarpa32.
 */
#include "app/ProgramMain.h"
#include "engine/image/PngJpegRegistration.h"

int main(int argc, char** argv) {
    RegisterPngAndJpegFormats();
    return RunProgram(kTarpa32, argc, argv);
}
