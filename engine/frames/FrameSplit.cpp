/*
 * Divides a rectangle into frame cells by lists of pixel, percentage and '*' lengths. Begin sets
 * the whole area; each PushList then cuts its first item off the current cell and stacks a level
 * that remembers the remainder and its place in the list. NextFrameCell takes the following item
 * from the innermost level, and CloseFrameset drops the levels of its frameset and moves the
 * enclosing one on. frameCell is the shared result, so calls must come in the order of the tags.
 */
#include "engine/frames/FrameSplit.h"

#include <cmath>
#include <cstdlib>

namespace {

// atoi's reading of the item, without its overflow: strtoll saturates.
double LeadingNumber(const std::string& item) { return (double)std::strtoll(item.c_str(), nullptr, 10); }

// The range is checked while the value is still a double, because converting one that does not fit
// an int is undefined. Negative sizes are kept, down to the same bound.
int ClampPixels(double value) {
    if (std::isnan(value)) return 0;
    value = std::trunc(value);
    if (value > kMaxFramePixels) return kMaxFramePixels;
    if (value < -kMaxFramePixels) return -kMaxFramePixels;
    return (int)value;
}

char LastChar(const std::string& item) { return item.empty() ? 0 : item.back(); }

// The number of '*' units an item asks for: "*" and "0*" are one.
double StarCount(const std::string& item) {
    double n = LeadingNumber(item);
    return n == 0 ? 1 : n;
}

}  // namespace

// A comma or blanks end an item. "10,,20" gives "10", an empty item and "20", while a trailing
// comma adds nothing. Returns 0 only when nothing but blanks is left.
int NextListItem(const std::string& list, size_t* cursor, std::string* item) {
    item->clear();
    size_t i = *cursor;
    while (i < list.size() && list[i] == ' ') ++i;
    if (i >= list.size()) {
        *cursor = i;
        return 0;
    }
    while (i < list.size() && list[i] != ',' && list[i] != ' ') item->push_back(list[i++]);
    while (i < list.size() && list[i] == ' ') ++i;
    if (i < list.size() && list[i] == ',') ++i;
    *cursor = i;
    return 1;
}

// Returns the pixels for one '*' and sets the scale for lists that ask for too much. A size of 600
// with "100,*,2*" has 100 fixed and 3 stars, so the share is 500 / 3, cut to 166. A size of 300
// with "200,400" gets a scale of 0.5 and a share of 0.
int ParseLengthList(int size, const std::string& list, double* scale) {
    double fixed = 0, stars = 0;
    size_t cursor = 0;
    std::string item;
    while (NextListItem(list, &cursor, &item)) {
        char last = LastChar(item);
        if (last == '%') fixed += std::trunc(LeadingNumber(item) * size / 100);
        else if (last == '*') stars += StarCount(item);
        else if (!item.empty()) fixed += LeadingNumber(item);
    }
    // Only a positive fixed part can be too large for the room; a scale
    // outside 0..1 would turn or blow up every size.
    double s = 1.0;
    if (fixed > 0 && size < fixed) s = size > 0 ? size / fixed : 0.0;
    *scale = s;
    double share = size > fixed ? size - fixed : 0;
    if (stars != 0) share = std::trunc(share / stars);
    return ClampPixels(share);
}

int FrameSplitter::ItemSize(const FrameSetLevel& level, const std::string& item, bool first) const {
    if (item.empty()) return 0;
    char last = LastChar(item);
    double size;
    if (first) {
        if (last == '%') size = std::trunc(LeadingNumber(item) * level.total / 100);
        else if (last == '*') size = StarCount(item) * level.share;
        else size = LeadingNumber(item);
        return ClampPixels(size * level.scale);
    }
    // Later items: only percentages follow the scale.
    if (last == '%') size = std::trunc(std::trunc(LeadingNumber(item) * level.total * level.scale) / 100);
    else if (last == '*') size = StarCount(item) * level.share;
    else size = LeadingNumber(item);
    return ClampPixels(size);
}

void FrameSplitter::Cut(FrameSetLevel& level, int size) {
    // The remainder has to be worked out before c shrinks, since it is computed from the uncut
    // cell. The sums are done in double so that they cannot overflow an int.
    FrameRect& c = frameCell;
    if (level.columns) {
        level.remainder = FrameRect{ClampPixels((double)c.x + size), c.y, ClampPixels((double)c.width - size), c.height};
        c.width = size;
    } else {
        level.remainder = FrameRect{c.x, ClampPixels((double)c.y + size), c.width, ClampPixels((double)c.height - size)};
        c.height = size;
    }
}

void FrameSplitter::Begin(int width, int height) {
    levels.clear();
    pushedCounts.clear();
    frameCell = FrameRect{0, 0, ClampPixels(width), ClampPixels(height)};
}

void FrameSplitter::OpenFrameset() { pushedCounts.push_back(0); }

void FrameSplitter::PushList(int columns, const std::string& list) {
    FrameSetLevel level;
    level.columns = columns ? 1 : 0;
    // Percentages refer to the cell being divided, so a nested list is measured against its own
    // cell and not the window.
    level.total = level.columns ? frameCell.width : frameCell.height;
    level.list = list;
    level.share = ParseLengthList(level.total, level.list, &level.scale);
    std::string item;
    NextListItem(level.list, &level.cursor, &item);
    Cut(level, ItemSize(level, item, true));
    levels.push_back(std::move(level));
    // Counted per frameset, so that CloseFrameset drops exactly the lists pushed since its
    // OpenFrameset.
    if (!pushedCounts.empty()) ++pushedCounts.back();
}

void FrameSplitter::NextFrameCell() {
    if (levels.empty()) return;
    FrameSetLevel& level = levels.back();
    frameCell = level.remainder;
    std::string item;
    // Once the list has run out, further cells get size 0.
    int size = NextListItem(level.list, &level.cursor, &item) ? ItemSize(level, item, false) : 0;
    Cut(level, size);
}

void FrameSplitter::CloseFrameset() {
    int pushed = 0;
    if (!pushedCounts.empty()) {
        pushed = pushedCounts.back();
        pushedCounts.pop_back();
    }
    while (pushed-- > 0 && !levels.empty()) levels.pop_back();
    // The enclosing list is now on top, so this steps to the cell after the closed frameset; with
    // no level left it does nothing.
    NextFrameCell();
}
