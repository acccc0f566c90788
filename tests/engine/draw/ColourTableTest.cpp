/*
 * Checks the colour lookups by value and by identity. One test walks a table of names and compares
 * red, green and blue; the other compares pointers, since equal colours must come back as the same
 * object.
 */
#include <wx/colour.h>

#include "engine/view/wxHtml.h"
#include "gtest/gtest.h"

namespace {
TEST(ColourTableTest, NamesIgnoringCaseAndSilverForTheRest) {
    struct Case {
        const char* name;
        unsigned char r, g, b;
    } cases[] = {
        {"aqua", 0, 255, 255},     {"black", 0, 0, 0},      {"blue", 0, 0, 255},      {"gray", 128, 128, 128},
        {"fuchsia", 255, 0, 255},  {"green", 0, 128, 0},    {"lime", 0, 255, 0},      {"maroon", 128, 0, 0},
        {"navy", 0, 0, 128},       {"olive", 128, 128, 0},  {"purple", 128, 0, 128},  {"red", 255, 0, 0},
        {"silver", 192, 192, 192}, {"teal", 0, 128, 128},   {"white", 255, 255, 255}, {"yellow", 255, 255, 0},
        {"Navy", 0, 0, 128},       {"NAVY", 0, 0, 128},     {"grey", 192, 192, 192},  {"#000000", 192, 192, 192},
        {"", 192, 192, 192},       {"navy ", 192, 192, 192}, {"\xe9", 192, 192, 192},
    };
    // Case is folded but nothing is trimmed: "NAVY" gives 0, 0, 128, while "navy " with its
    // trailing space gives silver. The byte 0xE9 is negative where char is signed.
    for (const Case& c : cases) {
        wxColour* colour = FindHtmlColour(c.name);
        ASSERT_NE(colour, nullptr) << c.name;
        EXPECT_EQ(colour->Red(), c.r) << c.name;
        EXPECT_EQ(colour->Green(), c.g) << c.name;
        EXPECT_EQ(colour->Blue(), c.b) << c.name;
    }
    EXPECT_EQ(FindHtmlColour(nullptr), FindHtmlColour("silver"));
}

TEST(ColourTableTest, ColoursAreSharedObjects) {
    EXPECT_EQ(FindHtmlColour("red"), FindHtmlColour("RED"));
    EXPECT_EQ(FindHtmlColour("unknown"), FindHtmlColour("silver"));
    EXPECT_EQ(SharedColour(0x102030), SharedColour(0x102030));
    EXPECT_NE(SharedColour(0x102030), SharedColour(0x102031));
    // 0x1FF0000 is 0xFF0000 with bit 24 also set; red still reads 0xFF, or 255.
    EXPECT_EQ(SharedColour(0x1FF0000)->Red(), 255);  // bits above the colour are ignored
}
}  // namespace
