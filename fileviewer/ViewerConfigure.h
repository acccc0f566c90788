// The local-file viewer's Configure command: the browser's configuration
// dialog in its file-viewer form. The main window then writes the settings
// as always.
#pragma once

class BrowserFrame;

// Runs the dialog for the window's view until OK or Cancel.
void RunViewerConfiguration(BrowserFrame& frame);
