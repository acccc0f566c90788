#include "engine/links/LinkArea.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/view/wxHtml.h"
#include "engine/view/wxHtmlNavigation.h"

ImageMap::~ImageMap() {
    void* data;
    while (areas.PopFront(data)) delete static_cast<MapArea*>(data);
}

namespace {

// Reads "x,y,x,y..." the way the area reader always has: a number, then the
// next ',', then a number, then the next ','. An odd count of numbers fails.
bool ReadPolygon(const char* text, std::vector<PolygonPoint>* points) {
    const char* p = text;
    for (;;) {
        float x = 0, y = 0;
        if (std::sscanf(p, "%f", &x) != 1) x = 0;
        const char* comma = std::strchr(p, ',');
        if (!comma) return false;
        p = comma + 1;
        if (std::sscanf(p, "%f", &y) != 1) y = 0;
        points->push_back(PolygonPoint{x, y});
        comma = std::strchr(p, ',');
        if (!comma) return true;
        p = comma + 1;
    }
}

int Winding(const std::vector<PolygonPoint>& v, double px, double py) {
    int winding = 0;
    size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        double x1 = (int)v[i].x, y1 = (int)v[i].y;
        double x2 = (int)v[(i + 1) % n].x, y2 = (int)v[(i + 1) % n].y;
        double cross = (x2 - x1) * (py - y1) - (px - x1) * (y2 - y1);
        if (y1 <= py) {
            if (y2 > py && cross > 0) ++winding;
        } else if (y2 <= py && cross < 0) {
            --winding;
        }
    }
    return winding;
}

// Pixel centres never lie on an edge between whole-pixel vertices, so the
// fill is exact: the top and left edges of a rectangle are inside, its bottom
// and right edges outside, as with a filled region.
int PolygonContains(const std::vector<PolygonPoint>& v, float x, float y) {
    if (v.empty()) return 0;
    return Winding(v, (int)x + 0.5, (int)y + 0.5) != 0;
}

}  // namespace

int PointInPolygon(PointerList& points, float x, float y) {
    std::vector<PolygonPoint> v;
    PointerListIterator it(points);
    void* data;
    while (it.Next(data)) v.push_back(*static_cast<PolygonPoint*>(data));
    return PolygonContains(v, x, y);
}

int MapAreaContains(const MapArea& area, float x, float y) {
    if (SameTextIgnoringCase(area.shape.Text(), "RECT")) {
        float x1, y1, x2, y2;
        if (std::sscanf(area.coords.Text(), "%f,%f,%f,%f", &x1, &y1, &x2, &y2) != 4) return 0;
        return x1 <= x && x <= x2 && y1 <= y && y <= y2;
    }
    if (SameTextIgnoringCase(area.shape.Text(), "POLY")) {
        std::vector<PolygonPoint> points;
        if (!ReadPolygon(area.coords.Text(), &points)) return 0;
        return PolygonContains(points, x, y);
    }
    return 0;
}

void DeleteLinkAreaList(PointerList& areas) {
    void* data;
    while (areas.PopFront(data)) {
        if (HoverLink == data) HoverLink = nullptr;
        delete static_cast<LinkArea*>(data);
    }
}

void DeleteImageMapList(PointerList& maps) {
    void* data;
    while (maps.PopFront(data)) delete static_cast<ImageMap*>(data);
}
