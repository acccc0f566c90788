// How a frameset's ROWS and COLS lists cut the view into frame cells. No
// window is needed here: the frame tag handler asks for the next cell and
// makes the child view there.
#pragma once

#include <string>
#include <vector>

struct FrameRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const FrameRect&) const = default;
};

// One ROWS or COLS list of an open frameset.
struct FrameSetLevel {
    FrameRect remainder;  // the part of the frameset's rectangle not given out yet
    int total = 0;        // full size along the split direction
    int share = 0;        // pixels of one '*' unit
    int columns = 0;      // 0: ROWS (cut off the top), 1: COLS (cut off the left)
    double scale = 1.0;   // shrink factor when the fixed sizes do not fit
    std::string list;     // the record's copy of the list text
    size_t cursor = 0;    // next unread byte of list
};

// Frame sizes are kept within this many pixels either way, so that no sum
// of them overflows and no child window gets an absurd size.
constexpr int kMaxFramePixels = 1000000;

// The next item of a ROWS or COLS list (items end at ',' or a blank; one ','
// after the blanks is skipped). 0 at the end of the text.
int NextListItem(const std::string& list, size_t* cursor, std::string* item);

// Reads a whole list against the available size: returns the pixels of one
// '*' unit and delivers the shrink factor (1.0 unless the fixed part, when
// above 0, is larger than size).
int ParseLengthList(int size, const std::string& list, double* scale);

// The frameset stack and the current frame cell of one view's parse.
class FrameSplitter {
public:
    // The outermost FRAMESET: the cell is the whole client area and nothing
    // of an earlier page is left on the stack.
    void Begin(int width, int height);
    // A FRAMESET opens; its ROWS and COLS lists follow with PushList.
    void OpenFrameset();
    // ROWS (columns 0) or COLS (1): splits the current cell; the cell
    // becomes the list's first item.
    void PushList(int columns, const std::string& list);
    // The cell after the current one in the innermost open list.
    void NextFrameCell();
    // A /FRAMESET: the lists its FRAMESET pushed are dropped, and the
    // frameset takes up one cell of the list that encloses it.
    void CloseFrameset();

    FrameRect frameCell;
    int Levels() const { return (int)levels.size(); }

private:
    int ItemSize(const FrameSetLevel& level, const std::string& item, bool first) const;
    void Cut(FrameSetLevel& level, int size);

    std::vector<FrameSetLevel> levels;
    std::vector<int> pushedCounts;  // per open FRAMESET
};
