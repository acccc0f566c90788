// The handler of the tags that bring outside resources and page-wide
// settings into a page. Its members live in the files named for what they
// hold: MediaTags.cpp (pictures, sounds, rules, maps, the marquee and the
// table of all its tags), FontTags.cpp (centring and fonts) and PageTags.cpp
// (the body and META).
#pragma once

#include <strings.h>

#include "engine/links/LinkArea.h"
#include "engine/tags/ClampedNumbers.h"
#include "engine/tags/TagHandlerBase.h"

namespace media_tags {

inline bool Is(const RefString& s, const char* text) { return strcasecmp(s.Text(), text) == 0; }

inline int DecimalOf(const RefString& s) { return PageInteger(s.Text()); }

}  // namespace media_tags

class MediaTagHandler : TagHandlerBase {
public:
    using TagHandlerBase::TagHandlerBase;
    int Run();

private:
    using Row = TagRow<MediaTagHandler>;
    static const Row kTags[];

    // In project mode the pages a compile or verify must visit.
    void ProjectLink(const RefString& href) {
        if (!v.projectMode || href.IsEmpty()) return;
        LinkArea* area = new LinkArea;
        area->href = href;
        area->target = "_self";
        v.linkAreas.Prepend(area);
    }
    template <class F>
    void Attributes(F each) {
        char* cursor = attributes;
        RefString name, value;
        while (v.NextAttribute(&cursor, &name, &value)) each(name, value);
    }
    int BaseFontSize(const RefString& value) const;

    // What an IMG tag says.
    struct ImageTag {
        RefString src, dynSrc, useMap, alt;
        int loop = 1, isMap = 0, border = -1, align = kAlignTop;
        float width = -1, height = -1;
        int given = 0;  // of WIDTH and HEIGHT, how many are above 0
    };
    int ImageAlign(const RefString& value, int align);
    void ReadImageTag(ImageTag& t);
    void AltInstead(const RefString& alt);
    void PlaceImage(float width, float height, float* ex, float* ey);
    void AlignAfterImage(int align, float height);

    // The members the table names: each takes its row's argument and
    // returns 0 when it declines the tag.
    int Image(int);
    int BackgroundSound(int);
    int Rule(int);
    int Base(int);
    int Map(int);
    int Area(int);
    int MapClose(int);
    int Marquee(int);
    int MarqueeClose(int);
    // FontTags.cpp
    int Center(int on);
    int BaseFont(int);
    int Font(int);
    int FontClose(int);
    // PageTags.cpp
    int Body(int);
    int BodyClose(int);
    int Meta(int);
};
