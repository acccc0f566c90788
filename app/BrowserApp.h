#pragma once
#include <wx/app.h>

#include <string>
#include <vector>

class BrowserFrame;

class BrowserApp : public wxApp {
public:
    bool OnInit() override;
};

// The start-up of the browser: settings from the profile, the first main
// window, the first page (the arguments after the program name).
BrowserFrame* StartBrowser(const std::vector<std::string>& arguments);
