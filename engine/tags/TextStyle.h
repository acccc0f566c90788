// One saved text state of the view, pushed before a tag changes the state
// and popped at its end tag.
#pragma once

class wxColour;
class wxHtml;
class RefString;

class TextStyle {
public:
    wxColour* colour = nullptr;  // not owned
    int fontSize = 0;
    int family = 0;
    int styleBits = 0;
    int centerBlock = 0;
    int alignCenter = 0;
    int alignRight = 0;
    TextStyle* next = nullptr;   // the record pushed before this one
};

// Tag-text matching shared by the handlers, ignoring case: the whole text,
// or only its start.
bool TagIs(const char* tagText, const char* name);
bool TagStarts(const char* tagText, const char* prefix);
// The attributes of a tag begin after its name.
char* TagAttributes(char* tagText);
// An ALIGN value of a paragraph or heading: CENTER, LEFT or RIGHT set the
// view's two alignment flags; other values leave them.
void ApplyAlignAttribute(wxHtml& view, const RefString& value);
