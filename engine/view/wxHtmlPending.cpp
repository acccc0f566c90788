// Stand-in bodies for view operations whose areas have not landed yet, so that
// the view links and runs meanwhile. Each area deletes its own lines here in
// the same commit that adds the real bodies (a duplicate is a link error, not
// a silent fallback).
#include <cstdlib>
#include <cstring>

#include "engine/base/URLUtil.h"
#include "engine/elements/Elements.h"
#include "engine/view/wxHtml.h"

// ---- page timer
void PageTimer::Notify() {}

// ---- images, loader and media
void LoaderTimer::Notify() {}
int wxHtml::TileImage(DrawSurface*, const RefString&, float, float, float, float) { return 0; }

// ---- loading, navigation and history
int wxHtml::SaveDocument() { return 0; }
int wxHtml::Reload(int) { return 0; }
int wxHtml::LoadURL(const RefString&, int, int, int) { return 0; }
int wxHtml::Stop() { return ActiveRequestCount; }
int wxHtml::Back() { return 0; }
void wxHtml::PushHistory() {}
void wxHtml::SetPage(char* text, int copy) {
    char* owned = copy ? strdup(text ? text : "") : text;
    free(documentText);
    documentText = owned;
}
int wxHtml::OpenURL(const RefString&, int, RefString*, int, int, int) { return 0; }
void wxHtml::DeleteHistory() {}
void wxHtml::OnDropFiles(wxDropFilesEvent&) {}

// ---- parser and tags
int wxHtml::NextAttribute(char** cursor, RefString* name, RefString* value) {
    return ReadAttribute(cursor, name, value);
}

// ---- mouse, keys, links and image maps
void wxHtml::OnEvent(wxMouseEvent&) {}
void wxHtml::OnChar(wxKeyEvent& event) { event.Skip(); }

// ---- frames, forms, tables, WSML
void wxHtml::DeleteFrames() {}
void wxHtml::ShowFormControls(int) {}
void FreeTable(HtmlTable*) {}
void wxHtml::DrawTable(DrawSurface*, HtmlTable*, float, float) {}
int wxHtml::IsQueuedAt(const RefString&, float, float) { return 0; }
