/*
 * Builds the dialog on the stack and blocks in ShowModal until it closes.
 */
#include "fileviewer/ViewerConfigure.h"

#include "app/BrowserFrame.h"
#include "app/ConfigDialog.h"

void RunViewerConfiguration(BrowserFrame& frame) {
    ConfigDialog dialog(&frame, frame.view, ConfigDialogMode::FileViewer);
    dialog.ShowModal();
}
