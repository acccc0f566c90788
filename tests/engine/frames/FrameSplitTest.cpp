// The cells that ROWS and COLS lists cut, without windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frames/FrameSplit.h"

namespace {

std::vector<FrameRect> Cells(int width, int height, int columns, const std::string& list, int frames) {
    FrameSplitter s;
    s.Begin(width, height);
    s.OpenFrameset();
    s.PushList(columns, list);
    std::vector<FrameRect> out;
    for (int i = 0; i < frames; ++i) {
        out.push_back(s.frameCell);
        s.NextFrameCell();
    }
    s.CloseFrameset();
    EXPECT_EQ(s.Levels(), 0);
    return out;
}

std::string Show(const std::vector<FrameRect>& cells) {
    std::string out;
    for (const FrameRect& c : cells)
        out += "(" + std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.width) + "," +
               std::to_string(c.height) + ")";
    return out;
}

}  // namespace

TEST(FrameSplit, RowsAndColumnsInPixelsPercentAndStars) {
    struct Case {
        int width, height, columns;
        const char* list;
        int frames;
        const char* cells;
    } cases[] = {
        // percent rows share the height exactly
        {600, 400, 0, "50%,50%", 2, "(0,0,600,200)(0,200,600,200)"},
        // the fixed column first, the rest split between the stars
        {500, 300, 1, "100,*,*", 3, "(0,0,100,300)(100,0,200,300)(300,0,200,300)"},
        // too much fixed: the first item shrinks, later pixel items do not
        {600, 400, 0, "300,500", 2, "(0,0,600,150)(0,150,600,500)"},
        // weighted stars
        {300, 200, 1, "2*,*", 2, "(0,0,200,200)(200,0,100,200)"},
        // more frames than items: the extra frame is empty along the split
        {400, 300, 1, "50%,50%", 3, "(0,0,200,300)(200,0,200,300)(400,0,0,300)"},
        // percentages scale like the fixed part when it is too large
        {400, 300, 1, "100%,100%", 2, "(0,0,200,300)(200,0,200,300)"},
        // "0*" counts one unit; an empty item is no room
        {300, 100, 1, "0*,,*", 3, "(0,0,150,100)(150,0,0,100)(150,0,150,100)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(Cells(c.width, c.height, c.columns, c.list, c.frames)), c.cells) << c.list;
}

TEST(FrameSplit, BlanksAndCommasSeparateItemsAlike) {
    for (const char* list : {"50%,*", "50% *", "50% , *", "  50%  ,  *  "})
        EXPECT_EQ(Show(Cells(400, 100, 1, list, 2)), "(0,0,200,100)(200,0,200,100)") << list;
    std::string item;
    size_t cursor = 0;
    std::string list = " , ";
    EXPECT_EQ(NextListItem(list, &cursor, &item), 1);
    EXPECT_EQ(item, "");
    EXPECT_EQ(NextListItem(list, &cursor, &item), 0);
}

TEST(FrameSplit, ScaleOnlyForAPositiveFixedPartAndNoOverflow) {
    struct Case {
        int size;
        const char* list;
        double scale;
        int share;
    } cases[] = {
        {400, "300,500", 0.5, 0},
        {300, "2*,*", 1.0, 100},
        // a negative fixed part is no reason to scale; the stars get the rest
        {100, "-50,*", 1.0, 150},
        // an empty cell with a fixed list shrinks everything to nothing
        {0, "100,100", 0.0, 0},
        {-40, "10,*", 0.0, 0},
        // a cell of negative size with stars only: no division by zero
        {-40, "*", 1.0, 0},
    };
    for (const Case& c : cases) {
        double scale = -1;
        EXPECT_EQ(ParseLengthList(c.size, c.list, &scale), c.share) << c.list;
        EXPECT_DOUBLE_EQ(scale, c.scale) << c.list;
    }
    // Numbers far beyond int stay bounded (and undefined behaviour free).
    for (const char* list : {"99999999999999999999%,*", "99999999999999999999,9", "-99999999999999999999*,*",
                             "99999999999999999999*,-5*"}) {
        std::vector<FrameRect> cells = Cells(600, 400, 1, list, 3);
        for (const FrameRect& c : cells) {
            EXPECT_LE(c.width, kMaxFramePixels) << list;
            EXPECT_GE(c.width, -kMaxFramePixels) << list;
            EXPECT_LE(c.x, kMaxFramePixels) << list;
            EXPECT_GE(c.x, -kMaxFramePixels) << list;
        }
    }
}

TEST(FrameSplit, NestedFramesetsUseOneCellOfTheEnclosingList) {
    FrameSplitter s;
    s.Begin(600, 400);
    s.OpenFrameset();
    s.PushList(0, "100,*");
    EXPECT_EQ(Show({s.frameCell}), "(0,0,600,100)");
    s.NextFrameCell();  // a FRAME in the first row
    // the second row is a frameset of two columns
    s.OpenFrameset();
    s.PushList(1, "25%,*");
    EXPECT_EQ(Show({s.frameCell}), "(0,100,150,300)");
    s.NextFrameCell();
    EXPECT_EQ(Show({s.frameCell}), "(150,100,450,300)");
    s.NextFrameCell();
    s.CloseFrameset();
    EXPECT_EQ(s.Levels(), 1);
    // the outer list has no third item
    EXPECT_EQ(Show({s.frameCell}), "(0,400,600,0)");
}

TEST(FrameSplit, AFramesetDropsExactlyTheListsItPushed) {
    FrameSplitter s;
    s.Begin(800, 400);
    s.OpenFrameset();
    s.PushList(1, "50%,50%");
    // both lists: the columns split the first row
    s.OpenFrameset();
    s.PushList(0, "50%,50%");
    s.PushList(1, "50%,50%");
    EXPECT_EQ(Show({s.frameCell}), "(0,0,200,200)");
    s.NextFrameCell();
    EXPECT_EQ(Show({s.frameCell}), "(200,0,200,200)");
    s.CloseFrameset();
    EXPECT_EQ(s.Levels(), 1);
    EXPECT_EQ(Show({s.frameCell}), "(400,0,400,400)");
    // a frameset without lists takes its cell and leaves the outer list be
    s.Begin(800, 400);
    s.OpenFrameset();
    s.PushList(1, "50%,50%");
    s.OpenFrameset();
    s.CloseFrameset();
    EXPECT_EQ(s.Levels(), 1);
    EXPECT_EQ(Show({s.frameCell}), "(400,0,400,400)");
    // the next page starts from nothing
    s.Begin(300, 200);
    EXPECT_EQ(s.Levels(), 0);
    EXPECT_EQ(Show({s.frameCell}), "(0,0,300,200)");
}
