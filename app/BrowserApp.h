#pragma once
#include <wx/app.h>

class BrowserApp : public wxApp {
public:
    bool OnInit() override;
};
