// A layout fixture whose view takes a snapshot at every tag beginning
// "PROBE": the cursor, the margins and the element added last, as they are
// before the line is placed (placing a line moves its elements).
#pragma once

#include "tests/engine/ParserFixture.h"

class SnapshotView : public wxHtml {
public:
    struct Snapshot {
        float x, y, leftMargin, rightMargin, lineHeight;
        float ex = 0, ey = 0, ew = 0, eh = 0;
        bool haveElement = false;
    };
    SnapshotView(wxWindow* parent, int width, int height) : wxHtml(parent, 0, 0, width, height) {}
    int HandleCustomTag(DrawSurface*, char**, char*, char* tagText) override {
        if (strncmp(tagText, "PROBE", 5) != 0) return 0;
        Snapshot s{currentX, currentY, leftMargin, rightMargin, lineHeight};
        if (lastElement) {
            s.ex = lastElement->x;
            s.ey = lastElement->y;
            s.ew = lastElement->width;
            s.eh = lastElement->height;
            s.haveElement = true;
        }
        shots.push_back(s);
        return 1;
    }
    std::vector<Snapshot> shots;
};

class SnapshotFixture : public ParserFixture {
protected:
    SnapshotView* MakeSnapshotView(int width = 600, int height = 500) {
        return snap = MakeFixedView<SnapshotView>(width, height);
    }
    const SnapshotView::Snapshot& Shot(size_t i) const { return snap->shots.at(i); }
    SnapshotView* snap = nullptr;
};
