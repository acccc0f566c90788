// One laid-out line of a page, made by wxHtml::EndLine. The alignment and
// margins are those in force when the line ended, so a repaint places the
// elements again exactly as the first layout did.
#pragma once

#include "base/PointerList.h"

class PageLine {
public:
    PageLine() = default;
    PageLine(const PageLine&) = delete;
    PageLine& operator=(const PageLine&) = delete;
    // Deletes the elements too.
    ~PageLine();
    // A page holds one per line of text: they come from slabs.
    static void* operator new(std::size_t size);
    static void operator delete(void* line, std::size_t size);

    // Yes-or-no settings, a byte each: a page holds a line per line of text.
    unsigned char centerBlock = 0;
    unsigned char alignCenter = 0;
    unsigned char alignRight = 0;
    unsigned char leftFloat = 0;
    unsigned char rightFloat = 0;
    float leftMargin = 0;
    float rightMargin = 0;
    float y = 0;       // top of the line
    float height = 0;  // tallest element, 0 when all are 0
    PointerList elements;  // PageElement*, owned
};

// Deletes every line of the list with its elements; the list ends empty.
void DeletePageLines(PointerList& lines);
