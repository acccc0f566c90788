// Pieces of loading that other parts of the program and the tests use.
#pragma once

#include <functional>
#include <string>

class wxHtml;

// Work that waits until its view is idle.
struct DeferredOperation {
    std::function<void()> run;
};

// When the view is busy, keeps the operation for later and returns true;
// otherwise returns false and the caller goes on at once.
bool DeferWhileBusy(wxHtml* view, std::function<void()> operation);

// Messages of the view to the user ("Could not save: ..."): a message box
// titled "Message" with an OK button unless a test replaced it.
using ViewMessageHook = std::function<void(const std::string& text)>;
ViewMessageHook SetViewMessageHook(ViewMessageHook hook);
void ShowViewMessage(const std::string& text);
