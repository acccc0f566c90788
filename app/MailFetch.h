// A mail exchange counts as a fetch of the view while it runs: its waits let
// the window run, and a load, a new page or a close asked for meanwhile
// waits until the view is idle again. It is a running load too, so that Stop
// ends its waits.
#pragma once

#include <wx/weakref.h>

#include "engine/view/StoppableLoad.h"
#include "engine/view/wxHtml.h"

class MailFetch {
public:
    explicit MailFetch(wxHtml* v) : view(v) {
        if (view) ++view->fetchDepth;
    }
    ~MailFetch() {
        if (view) --view->fetchDepth;
    }
    MailFetch(const MailFetch&) = delete;
    MailFetch& operator=(const MailFetch&) = delete;

private:
    StoppableLoad running;
    wxWeakRef<wxHtml> view;
};
