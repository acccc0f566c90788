/*
 * Lays out small HTML pages and checks the image maps they leave on the view, then the link areas
 * that use those maps. The tests read the result through two helpers, which turn the engine's
 * untyped linked lists into vectors so that maps and areas can be counted and indexed in the order
 * they were appended. Tests that need a mode flag make the view first, set the flag and only then
 * call Layout.
 */
#include "engine/links/LinkArea.h"
#include "tests/engine/ParserFixture.h"

namespace {

class MapTagTest : public ParserFixture {
protected:
    std::vector<ImageMap*> Maps() const {
        std::vector<ImageMap*> out;
        for (PointerListNode* n = view->imageMaps.head; n; n = n->next) out.push_back(static_cast<ImageMap*>(n->data));
        return out;
    }
    static std::vector<MapArea*> Areas(ImageMap* m) {
        std::vector<MapArea*> out;
        for (PointerListNode* n = m->areas.head; n; n = n->next) out.push_back(static_cast<MapArea*>(n->data));
        return out;
    }
};

// The second AREA has no SHAPE and the third has no attributes, so this also pins the defaults:
// shape "rect" and an empty href.
TEST_F(MapTagTest, MapsAndAreasAsWritten) {
    Layout("<MAP NAME=nav><AREA SHAPE=circle COORDS=\"10,10,5\" HREF=a.html><AREA HREF=b.html COORDS=0,0,4,4>"
           "<AREA></MAP><AREA HREF=outside.html>");
    auto maps = Maps();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0]->name, "nav");
    auto areas = Areas(maps[0]);
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0]->shape, "circle");
    EXPECT_EQ(areas[0]->coords, "10,10,5");
    EXPECT_EQ(areas[0]->href, "a.html");
    EXPECT_EQ(areas[1]->shape, "rect");
    EXPECT_EQ(areas[1]->coords, "0,0,4,4");
    EXPECT_EQ(areas[2]->href, "");
    // The count has to be back at zero after the end tag, or the AREA that follows would still be
    // taken for part of a map.
    EXPECT_EQ(view->insideMap, 0);
    // the AREA after /MAP is nobody's: it stays a raw tag of the page only
    EXPECT_NE(Described().find("<AREA HREF=outside.html>"), std::string::npos);
}

TEST_F(MapTagTest, TwoNamesMakeTwoMapsAndAreasGoToTheLast) {
    Layout("<MAP NAME=one NAME=two><AREA HREF=x.html></MAP>");
    auto maps = Maps();
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0]->name, "one");
    EXPECT_EQ(maps[1]->name, "two");
    EXPECT_EQ(maps[0]->areas.Count(), 0);
    EXPECT_EQ(maps[1]->areas.Count(), 1);
}

TEST_F(MapTagTest, AreaBeforeAnyNamedMapIsDropped) {
    Layout("<MAP><AREA HREF=lost.html></MAP>");
    EXPECT_EQ(view->imageMaps.Count(), 0);
}

TEST_F(MapTagTest, TheLinkCodeHitTestsTheMapOfAnImage) {
    Layout("<MAP NAME=m><AREA SHAPE=rect COORDS=\"0,0,20,20\" HREF=left.html>"
           "<AREA SHAPE=rect COORDS=\"20,0,40,20\" HREF=right.html></MAP><IMG SRC=x.gif USEMAP=\"#m\" WIDTH=40 HEIGHT=20>");
    auto maps = Maps();
    ASSERT_EQ(maps.size(), 1u);
    auto areas = Areas(maps[0]);
    ASSERT_EQ(areas.size(), 2u);
    // The rectangles share the edge x = 20. The points stay clear of it: x = 5 lies only in the
    // left one, x = 30 only in the right one.
    EXPECT_TRUE(MapAreaContains(*areas[0], 5, 5));
    EXPECT_FALSE(MapAreaContains(*areas[0], 30, 5));
    EXPECT_TRUE(MapAreaContains(*areas[1], 30, 5));
    // the image registered a map-only area that names the map
    LinkArea* mapArea = nullptr;
    for (PointerListNode* n = view->linkAreas.head; n; n = n->next) {
        LinkArea* a = static_cast<LinkArea*>(n->data);
        if (a->useMap == "#m") mapArea = a;
    }
    ASSERT_NE(mapArea, nullptr);
    EXPECT_EQ(mapArea->href, "#m");
    EXPECT_FLOAT_EQ(mapArea->width, 40);
    // The point 30, 5 falls in the right-hand AREA, yet the lookup returns the area of the whole
    // image. Telling the AREAs apart is a separate step, done with MapAreaContains.
    LinkArea* hit = view->FindLinkAt(mapArea->x + 30, mapArea->y + 5);
    EXPECT_EQ(hit, mapArea);
}

TEST_F(MapTagTest, ProjectModeVisitsAreaLinks) {
    MakeProbeView();
    view->projectMode = 1;
    Layout("<MAP NAME=m><AREA HREF=page2.html><AREA HREF=\"\"></MAP>");
    // The AREA with an empty HREF adds no link area, so one entry is left of the two tags.
    ASSERT_EQ(view->linkAreas.Count(), 1);
    EXPECT_EQ(static_cast<LinkArea*>(view->linkAreas.head->data)->href, "page2.html");
}

}  // namespace
