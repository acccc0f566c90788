/*
 * Registers image formats and secure sockets before RunProgram starts with kTarpa32Ssl.
 */
#include "app/ProgramMain.h"
#include "engine/image/PngJpegRegistration.h"
#include "ssl/SecureSocketRegistration.h"

int main(int argc, char** argv) {
    RegisterPngAndJpegFormats();
    RegisterSecureSockets();
    return RunProgram(kTarpa32Ssl, argc, argv);
}
