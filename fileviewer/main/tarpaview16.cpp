/*
 * Installs the viewer's configuration hook before RunProgram takes over with the arguments.
 */
#include "app/BrowserFrame.h"
#include "app/ProgramMain.h"
#include "fileviewer/ViewerConfigure.h"

int main(int argc, char** argv) {
    BrowserFrame::configureDialog = RunViewerConfiguration;
    return RunProgram(kTarpaView16, argc, argv);
}
