#include <gtest/gtest.h>

#include "engine/links/LinkArea.h"

namespace {
MapArea Area(const char* shape, const char* coords) {
    MapArea a;
    a.shape = shape;
    a.coords = coords;
    return a;
}
}  // namespace

TEST(ImageMap, AreaHitsAsATable) {
    struct Case {
        const char* shape;
        const char* coords;
        float x, y;
        int inside;
    } cases[] = {
        // rectangles: all four edges inside
        {"rect", "10,10,50,30", 10, 10, 1},
        {"RECT", "10,10,50,30", 50, 30, 1},
        {"Rect", "10,10,50,30", 30, 20, 1},
        {"rect", "10,10,50,30", 50.5f, 20, 0},
        {"rect", "10,10,50,30", 9.9f, 20, 0},
        {"rect", "10,10,50,30", 30, 31, 0},
        {"rect", "10,10,50", 30, 20, 0},          // fewer than four numbers
        {"rect", "", 0, 0, 0},
        {"rect", "a,b,c,d", 0, 0, 0},
        // circles are not hit-tested
        {"circle", "20,20,15", 20, 20, 0},
        {"CIRCLE", "20,20,15", 21, 21, 0},
        // a triangle
        {"poly", "0,0,100,0,0,100", 10, 10, 1},
        {"POLY", "0,0,100,0,0,100", 60, 60, 0},
        {"poly", "0,0,100,0,0,100", 0, 0, 1},      // top-left corner pixel
        {"poly", "0,0,100,0,0,100", 98, 0, 1},
        {"poly", "0,0,100,0,0,100", 100, 0, 0},    // right edge outside
        {"poly", "0,0,100,0,0,100", -1, 5, 0},
        // square 0..10: top and left edges in, bottom and right out
        {"poly", "0,0,10,0,10,10,0,10", 0, 0, 1},
        {"poly", "0,0,10,0,10,10,0,10", 9, 9, 1},
        {"poly", "0,0,10,0,10,10,0,10", 10, 5, 0},
        {"poly", "0,0,10,0,10,10,0,10", 5, 10, 0},
        {"poly", "0.9,0.9,10.7,0,10,10,0,10", 9.8f, 9.9f, 1},  // truncated to whole pixels
        // a pentagram: its middle has winding number 2, which non-zero keeps
        {"poly", "50,0,79,90,2,34,97,34,21,90", 50, 50, 1},
        {"poly", "50,0,79,90,2,34,97,34,21,90", 50, 10, 1},
        {"poly", "50,0,79,90,2,34,97,34,21,90", 5, 80, 0},
        // a figure whose loops run both ways: the overlap winds 0
        {"poly", "0,0,20,0,20,20,10,20,10,10,30,10,30,30,0,30", 15, 15, 1},
        // an odd count of numbers fails the whole area
        {"poly", "0,0,100,0,0", 10, 10, 0},
        {"poly", "10", 10, 10, 0},
        {"poly", "", 0, 0, 0},
        // other shapes
        {"default", "0,0,10,10", 5, 5, 0},
        {"", "0,0,10,10", 5, 5, 0},
    };
    for (const Case& c : cases) {
        MapArea a = Area(c.shape, c.coords);
        EXPECT_EQ(MapAreaContains(a, c.x, c.y), c.inside) << c.shape << " " << c.coords << " @" << c.x << "," << c.y;
    }
}

TEST(ImageMap, PolygonWithoutVerticesContainsNothing) {
    PointerList empty;
    EXPECT_EQ(PointInPolygon(empty, 0, 0), 0);
}

TEST(ImageMap, NonZeroWindingBothOrientations) {
    // The same square clockwise and anticlockwise.
    PolygonPoint cw[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    PolygonPoint ccw[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    PointerList a, b;
    for (auto& p : cw) a.Append((void*)&p);
    for (auto& p : ccw) b.Append((void*)&p);
    EXPECT_EQ(PointInPolygon(a, 5, 5), 1);
    EXPECT_EQ(PointInPolygon(b, 5, 5), 1);
    EXPECT_EQ(PointInPolygon(a, 15, 5), 0);
    EXPECT_EQ(PointInPolygon(b, 15, 5), 0);
}

TEST(ImageMap, MapDeletesItsAreas) {
    auto* map = new ImageMap;
    map->name = "nav";
    for (int i = 0; i < 3; ++i) {
        auto* a = new MapArea;
        a->shape = "rect";
        map->areas.Append((void*)a);
    }
    PointerList maps;
    maps.Append((void*)map);
    DeleteImageMapList(maps);  // the sanitizers see any leak
    EXPECT_TRUE(maps.IsEmpty());
}
