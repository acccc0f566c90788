// The records that describe a page's clickable regions and client-side image
// maps, filled while the page is laid out and drawn, and the hit tests on them.
#pragma once

#include "base/PointerList.h"
#include "base/RefString.h"

class PageElement;

// One clickable region, or a NAME anchor (a jump destination).
class LinkArea {
public:
    int isName = 0;
    int isMap = 0;
    RefString href;    // as written in the page; a NAME anchor's name
    RefString useMap;  // "#" and a map name, "" when none
    RefString target;
    float x = 0, y = 0, width = 0, height = 0;
    PageElement* anchor = nullptr;  // not owned
};

class MapArea {
public:
    RefString shape;  // "rect" when the AREA had no SHAPE
    RefString href;
    RefString coords;
};

class ImageMap {
public:
    ~ImageMap();  // deletes its areas
    RefString name;
    PointerList areas;  // MapArea*, owned
};

struct PolygonPoint {
    float x, y;
};

// Whether a point relative to the image's top-left corner lies in the area.
int MapAreaContains(const MapArea& area, float x, float y);
// points: PolygonPoint*. Vertices and point are truncated to whole pixels; a
// pixel is inside when its centre has a non-zero winding number.
int PointInPolygon(PointerList& points, float x, float y);

// Deletes every record of the list, emptying it.
void DeleteLinkAreaList(PointerList& areas);
void DeleteImageMapList(PointerList& maps);
