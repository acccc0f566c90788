// The WSML tags: a block of projects, their pages, objects and parameters,
// shown as nested bullet lists of links to the pages' sources.
#include <algorithm>
#include <cctype>
#include <string>
#include <strings.h>

#include "base/URLUtil.h"
#include "engine/draw/SurfaceColours.h"
#include "engine/elements/Elements.h"
#include "engine/parser/ParseHtml.h"
#include "engine/tags/TagHandlerBase.h"
#include "engine/tags/TextStyle.h"
#include "engine/view/wxHtml.h"
#include "engine/wsml/WsmlState.h"
#include "platform/DrawSurface.h"

namespace {

bool Is(const RefString& s, const char* text) { return strcasecmp(s.Text(), text) == 0; }

// Array index of a level: lists and projects nested deeper than the arrays
// share the innermost entry.
int Index(int level) { return std::clamp(level, 0, kWsmlLevels - 1); }

// A level starts from the settings of the one that holds it.
void Inherit(int level) {
    // Level 0 has nothing outside it, and levels from 16 on share entry 15, which already holds
    // the settings. Parameters are not copied, because RebuildParameters and Page collect them
    // from each level and would get them twice.
    if (level < 1 || level >= kWsmlLevels) return;
    WsmlLevel& to = WsmlLevels[level];
    const WsmlLevel& from = WsmlLevels[level - 1];
    to.target = from.target;
    to.base = from.base;
    to.bgColor = from.bgColor;
    to.text = from.text;
    to.background = from.background;
    to.link = from.link;
    to.vlink = from.vlink;
    to.alink = from.alink;
}

// The text before the last '/' or '\'; a bare "c:name" gives "c:.".
RefString DirectoryPart(const RefString& path) {
    std::string p = path.Text();
    size_t slash = p.find_last_of("/\\");
    if (slash != std::string::npos) return RefString(p.c_str(), (unsigned)slash);
    if (p.size() >= 2 && isalpha((unsigned char)p[0]) && p[1] == ':') return RefString(p.substr(0, 2).c_str()) + ".";
    return RefString("");
}

// Sets the colour setting of a level that a BODY attribute names.
bool LevelColour(WsmlLevel& level, const RefString& name, const RefString& value) {
    RefString WsmlLevel::*field = nullptr;
    if (Is(name, "BGCOLOR"))
        field = &WsmlLevel::bgColor;
    else if (Is(name, "TEXT"))
        field = &WsmlLevel::text;
    else if (Is(name, "BACKGROUND"))
        field = &WsmlLevel::background;
    else if (Is(name, "LINK"))
        field = &WsmlLevel::link;
    else if (Is(name, "VLINK"))
        field = &WsmlLevel::vlink;
    else if (Is(name, "ALINK"))
        field = &WsmlLevel::alink;
    if (!field) return false;
    level.*field = value;
    return true;
}

// Each instance handles one tag, so whatever must last from tag to tag lives in the view or in the
// WSML globals. Below the cap of 16, a project opened at depth d fills entry d of WsmlLevels and
// raises listDepth to d + 1; its pages and objects use entry d + 1 as scratch, refilled from entry
// d for each link.
class WsmlHandler : TagHandlerBase {
public:
    using TagHandlerBase::TagHandlerBase;
    int Run();

private:
    // Values arrive with the active parameters already substituted, because they are read through
    // NextAttribute; Param avoids this helper for that reason.
    template <class F>
    void Attributes(F each) {
        char* cursor = TagAttributes(tag);
        RefString name, value;
        while (v.NextAttribute(&cursor, &name, &value)) each(name, value);
    }
    void NewLine() {
        v.currentY += v.lineHeight;
        v.lineHeight = 0;
        v.currentX = v.leftMargin;
    }
    // The parameters of every open project level, outer ones first.
    void RebuildParameters() {
        // SetParameters appends, so the old set must go first. Outer levels go in first because
        // NextAttribute works from the end of the list, which lets an inner project's parameter
        // act before an outer one.
        v.ClearParameters();
        int levels = std::min(v.listDepth, kWsmlLevels);
        for (int i = 0; i < levels; ++i) v.SetParameters(WsmlLevels[i].paramNames, WsmlLevels[i].paramValues);
    }
    RefString LinkTo(const RefString& src, const RefString& href) {
        return DirectoryPart(v.baseURL) + "/" + (src.IsEmpty() ? href : src);
    }
    // The start of a PAGE or OBJECT line: null outside a project.
    WsmlLevel* BeginLinkLine() {
        // On null nothing has been changed. A caller that gets an entry must finish with
        // EndPageLink, whose PopStyle matches the PushStyle here.
        if (v.wsmlProjectDepth <= 0 || v.listDepth < 1) return nullptr;
        v.EndLine(dc);
        v.PushStyle();
        NewLine();
        return &WsmlLevels[Index(v.listDepth)];
    }
    // An HREF below the level's base, unless it starts at the root (or, for
    // an object, at the current directory).
    static RefString UnderBase(const WsmlLevel& level, const RefString& value, bool dotIsOwn) {
        // With base docs, a.htm becomes docs/a.htm while /a.htm stays; ./a.htm stays for an object
        // but becomes docs/./a.htm for a page.
        char first = value.Text()[0];
        if (first == '/' || (dotIsOwn && first == '.')) return value;
        RefString href = level.base;
        if (!href.IsEmpty()) href += "/";
        href += value;
        return href;
    }
    void EndPageLink() {
        v.PopStyle();
        v.AddElement(new AnchorEndElement(&v, v.currentX, v.currentY));
        v.EndLineInText(dc);
        if (dc) dc->SetTextForeground(ToSurfaceColour(v.textColour));
    }
    int Wsml();
    int Project();
    int ProjectEnd();
    int Page();
    int Param();
    int Object();
    int Debug();
};

int WsmlHandler::Wsml() {
    v.EndLineInText(dc);
    RefString target;
    Attributes([&](const RefString& name, const RefString& value) {
        if (Is(name, "TARGET"))
            target = value;
        else if (Is(name, "COMMENT"))
            v.documentComment = value;
    });
    WsmlRootTarget = target;
    // A project at depth 0 works directly on entry 0, as Inherit does nothing there, so settings
    // left by an earlier block must be cleared here and the block's target put in.
    if (v.listDepth == 0) {
        WsmlLevel& top = WsmlLevels[0];
        top.alink = top.vlink = top.link = top.background = top.text = top.bgColor = top.base = "";
        top.target = target;
    }
    int l = Index(v.listDepth);
    v.listKinds[l] = kListUL;
    v.listCounters[l] = 0;
    v.insideWsml += 1;
    v.isWsmlProject = 1;
    return 1;
}

int WsmlHandler::Project() {
    int level = v.listDepth;
    WsmlLevel& here = WsmlLevels[Index(level)];
    v.EndLine(dc);
    // Must come before the attributes are read, since TARGET and BASE extend the inherited values:
    // inside a project with target out and base a, TARGET=docs and BASE=b give out/docs and a/b.
    Inherit(level);
    Attributes([&](const RefString& name, const RefString& value) {
        if (Is(name, "TARGET")) {
            here.target += "/" + value;
        } else if (Is(name, "BASE")) {
            // An inherited relative background has to climb out of the new base: img/a.gif becomes
            // ../img/a.gif. A BACKGROUND that follows BASE in the tag replaces this and is kept as
            // written.
            if (!here.background.IsEmpty() && here.background.Text()[0] != '/')
                here.background = "../" + here.background;
            if (!here.base.IsEmpty()) here.base += "/";
            here.base += value;
        } else {
            LevelColour(here, name, value);
        }
    });
    NewLine();
    v.AddElement(new ListStartElement(&v, v.currentX, v.currentY, kListUL));
    v.EndLine(dc);
    v.listKinds[Index(level)] = kListUL;
    v.listCounters[Index(level)] = 0;
    v.listDepth = level + 1;
    v.wsmlProjectDepth += 1;
    ForgetWsmlPageLink(&v);
    return 1;
}

int WsmlHandler::ProjectEnd() {
    // Only a project that is open can end.
    if (v.wsmlProjectDepth <= 0 || v.listDepth <= 0) return 1;
    int level = v.listDepth - 1;
    WsmlLevel& here = WsmlLevels[Index(level)];
    // The next project at this depth reuses the entry and would otherwise pass these parameters on
    // to its own pages.
    here.paramNames.clear();
    here.paramValues.clear();
    v.AddElement(new ListEndElement(&v, v.currentX, v.currentY, kListUL));
    v.EndLine(dc);
    // listDepth has to drop before RebuildParameters, which walks the levels below it; only the
    // outer projects' parameters then stay active.
    v.listDepth = level;
    v.wsmlProjectDepth -= 1;
    RebuildParameters();
    NewLine();
    ForgetWsmlPageLink(&v);
    return 1;
}

int WsmlHandler::Page() {
    int level = v.listDepth;
    WsmlLevel* opened = BeginLinkLine();
    if (!opened) return 1;
    WsmlLevel& here = *opened;
    // Below level 16 this replaces what the last page at this depth put in the entry, so its
    // BGCOLOR does not carry over.
    Inherit(level);
    RefString title, href, src;
    Attributes([&](const RefString& name, const RefString& value) {
        if (Is(name, "TITLE")) {
            title = value;
        } else if (Is(name, "HREF")) {
            href = UnderBase(here, value, false);
        } else if (Is(name, "SRC")) {
            src = value;
        } else {
            LevelColour(here, name, value);
        }
    });
    // Level 1 gets no indent, level 2 four character widths and level 3 eight.
    v.currentX += (4.0f * (float)level - 4) * v.charWidth;
    v.AddElement(new BulletItemElement(&v, v.currentX, v.currentY, 15, v.charHeight));
    v.textColour = FindHtmlColour("BLUE");
    if (dc) dc->SetTextForeground(ToSurfaceColour(v.textColour));
    v.fontSize = v.baseFontSize;
    v.styleBits = kStyleUnderline;
    v.ApplyFont(dc);

    PageLinkElement* link = new PageLinkElement(&v, v.currentX, v.currentY, LinkTo(src, href), "", 0);
    // The link takes copies, since ProjectEnd clears the project lists. Outer levels go first, as
    // in RebuildParameters, and a PARAM inside the page is added behind them.
    for (int i = 0; i < level && i < kWsmlLevels; ++i) {
        link->paramNames.insert(link->paramNames.end(), WsmlLevels[i].paramNames.begin(),
                                WsmlLevels[i].paramNames.end());
        link->paramValues.insert(link->paramValues.end(), WsmlLevels[i].paramValues.begin(),
                                 WsmlLevels[i].paramValues.end());
    }
    link->bgColor = here.bgColor;
    link->text = here.text;
    link->background = here.background;
    link->link = here.link;
    link->vlink = here.vlink;
    link->alink = here.alink;
    // With target out/docs, base b and HREF a.htm this gives out/docs/b/a.htm, as UnderBase has
    // already put the base into href. The link stores targetRoot itself because the next WSML tag
    // overwrites WsmlRootTarget.
    link->outputPath = here.target + "/" + href;
    link->targetRoot = WsmlRootTarget;
    link->title = title;
    link->isObject = 0;
    v.AddElement(link);
    // Param adds to this link until it is forgotten or the next PAGE replaces it. The stored view
    // keeps a PARAM read in another view away from it.
    CurrentPageLink = link;
    CurrentPageLinkView = &v;

    v.currentX += 15;
    float w = 0, h = 0;
    if (dc) dc->GetTextExtent(title.Text(), title.Length(), &w, &h);
    v.AddElement(new TextElement(&v, v.currentX, v.currentY, w, h, title));
    v.currentX += w;
    v.lineHeight = h;
    v.linkHeight = std::max(v.linkHeight, h);
    EndPageLink();
    return 1;
}

// A parameter goes to the open page's link if there is one, else to the innermost project, and is
// dropped outside both. Page parameters stay out of the active lists, so they do not alter later
// tags. A missing NAME is stored empty: the two lists stay equally long, and SubstituteParameter
// skips it.
int WsmlHandler::Param() {
    RefString paramName, paramValue;
    // Parameters are read as written: no substitution into their own text.
    char* cursor = TagAttributes(tag);
    RefString name, value;
    while (ReadAttribute(&cursor, &name, &value)) {
        if (Is(name, "NAME"))
            paramName = value;
        else if (Is(name, "VALUE"))
            paramValue = value;
    }
    if (CurrentPageLink && CurrentPageLinkView == &v) {
        CurrentPageLink->paramNames.push_back(paramName);
        CurrentPageLink->paramValues.push_back(paramValue);
        return 1;
    }
    if (v.wsmlProjectDepth <= 0 || v.listDepth < 1) return 1;
    WsmlLevel& holder = WsmlLevels[Index(v.listDepth - 1)];
    holder.paramNames.push_back(paramName);
    holder.paramValues.push_back(paramValue);
    RebuildParameters();
    return 1;
}

int WsmlHandler::Object() {
    int level = v.listDepth;
    WsmlLevel* opened = BeginLinkLine();
    if (!opened) return 1;
    WsmlLevel& here = *opened;
    // Base and target are the only settings an object's link uses. From level 16 on the entry is
    // the project's own, so there is nothing to copy.
    if (level < kWsmlLevels) {
        here.base = WsmlLevels[level - 1].base;
        here.target = WsmlLevels[level - 1].target;
    }
    RefString href, src;
    Attributes([&](const RefString& name, const RefString& value) {
        if (Is(name, "HREF")) {
            href = UnderBase(here, value, true);
        } else if (Is(name, "SRC")) {
            src = value;
        }
    });
    PageLinkElement* link = new PageLinkElement(&v, v.currentX, v.currentY, LinkTo(src, href), "", 0);
    link->outputPath = here.target + "/" + href;
    link->targetRoot = WsmlRootTarget;
    link->isObject = 1;
    v.AddElement(link);
    EndPageLink();
    // A PARAM after an object goes to the project, not to the page before it.
    ForgetWsmlPageLink(&v);
    return 1;
}

int WsmlHandler::Debug() {
    v.EndLineInText(dc);
    RefString text = "DEBUG ";
    Attributes([&](const RefString& name, const RefString& value) { text += name + " = " + value + " "; });
    ShowParserMessage(text.Text());
    return 1;
}

int WsmlHandler::Run() {
    // Tested before insideWsml, as this is the tag that opens a block. A result of 0 leaves the
    // tag unhandled, while PAGE outside a project still returns 1.
    if (TagStarts(tag, "WSML")) return Wsml();
    if (!v.insideWsml) return 0;
    if (TagIs(tag, "/WSML")) {
        v.EndLine(dc);
        v.insideWsml -= 1;
        v.lineBreakPending = 1;
        return 1;
    }
    if (TagStarts(tag, "PROJECT")) return Project();
    if (TagIs(tag, "/PROJECT")) return ProjectEnd();
    if (TagStarts(tag, "PAGE")) return Page();
    if (TagIs(tag, "/PAGE")) {
        ForgetWsmlPageLink(&v);
        return 1;
    }
    if (TagStarts(tag, "PARAM")) return Param();
    if (TagStarts(tag, "OBJECT")) return Object();
    if (TagStarts(tag, "DEBUG")) return Debug();
    return 0;
}

}  // namespace

int wxHtml::HandleWsmlTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText) {
    return WsmlHandler(*this, dc, wordPosition, wordBuffer, tagText).Run();
}
