// The back history, Back and Reload.
#include <wx/event.h>

#include "engine/view/HistoryEntry.h"
#include "engine/view/wxHtml.h"
#include "engine/view/wxHtmlLoad.h"

// Clears currentURL even when nothing is recorded; a page without a URL, or a load made with
// recordHistory 0, leaves no entry.
void wxHtml::PushHistory() {
    if (recordHistory == 1 && !currentURL.IsEmpty()) {
        auto* entry = new HistoryEntry;
        GetViewStart(&entry->scrollX, &entry->scrollY);
        // Stored resolved, because the next load replaces the baseURL that a relative address
        // depends on.
        entry->url = ResolveURL(currentURL);
        entry->backgroundColour = backgroundColour;
        AppendHistoryEntry(history, entry);
    }
    currentURL = "";
}

// The list owns the entry from here; past kHistoryLimit the oldest entries are deleted from the
// front.
void AppendHistoryEntry(PointerList& history, HistoryEntry* entry) {
    history.Append((void*)entry);
    void* data;
    while (history.Count() > kHistoryLimit && history.PopFront(data)) delete static_cast<HistoryEntry*>(data);
}

void wxHtml::DeleteHistory() {
    void* data;
    while (history.PopFront(data)) delete static_cast<HistoryEntry*>(data);
}

int wxHtml::Back() {
    if (DeferWhileBusy(this, [this] { Back(); })) return 1;
    // Stop comes last, so an empty history or edit mode interrupts nothing; requests still active
    // leave the entry in place.
    if (history.IsEmpty() || editMode || Stop() != 0) return 0;
    void* data = nullptr;
    history.PopBack(data);
    auto* entry = static_cast<HistoryEntry*>(data);
    if (entry->url != ResolveURL(currentURL)) {
        backgroundColour = entry->backgroundColour;
        // With 0, PushHistory adds no entry for the page being left.
        recordHistory = 0;
        LoadURL(entry->url, 0, 0, 0);
        recordHistory = 1;
    } else {
        // The page stays: going back to it is the user's, not a Stop, and
        // what it still lacks may come.
        stoppedPageGeneration = -1;
        Refresh(true);
    }
    // Must follow the load, which sets the scroll range this position is clamped to.
    Scroll(entry->scrollX, entry->scrollY);
    delete entry;
    return 1;
}

int wxHtml::Reload(int flag) {
    (void)flag;
    if (DeferWhileBusy(this, [this, flag] { Reload(flag); })) return 1;
    if (currentURL.IsEmpty()) return 0;
    int running = Stop();
    if (running) return running;
    // Also makes SetPage skip its scroll to the top.
    recordHistory = 0;
    int result = LoadURL(currentURL, 0, 0, 0);
    recordHistory = 1;
    return result;
}
