// What a laid-out page holds, as a list of tokens, for comparing a page with
// the page its regenerated HTML lays out: texts between tags merged the way
// the writer joins them (blanks collapsed) with their font size, and one
// token per element that writes a tag, with its values as read. Elements the writer does not write (form controls, table
// marks) and the raw-text switches add nothing.
#pragma once

#include <wx/colour.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "engine/view/wxHtml.h"

namespace roundtrip {

inline std::string Collapsed(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// Attribute values as the reader took them: what is saved must read back
// as the same values.
inline std::string Token(PageElement* e) {
    if (auto* r = dynamic_cast<RawTagElement*>(e)) {
        std::string t = r->tagText.Text();
        if (strcasecmp(t.c_str(), "PLAINTEXT") == 0 || strcasecmp(t.c_str(), "/PLAINTEXT") == 0) return "";
        // Blanks inside a tag are kept only where it was read in PRE.
        return "<" + Collapsed(t) + ">";
    }
    if (auto* a = dynamic_cast<AnchorElement*>(e))
        return std::string(a->isName ? "name:" : "a:") + a->href.Text() + " target:" + a->target.Text();
    if (dynamic_cast<AnchorEndElement*>(e)) return "/a";
    if (auto* i = dynamic_cast<ImageElement*>(e))
        return std::string("img:") + i->src.Text() + " alt:" + i->altText.Text() + " usemap:" + i->useMap.Text();
    if (dynamic_cast<MarqueeElement*>(e)) return "marquee";
    // A table stands between the texts before and after it: the writer
    // sets it apart from them with line ends, which are no text.
    if (e->IsTable()) return "table";
    if (dynamic_cast<RuleElement*>(e)) return "hr";
    if (auto* l = dynamic_cast<ListStartElement*>(e)) return "list" + std::to_string(l->kind);
    if (auto* l = dynamic_cast<ListEndElement*>(e)) return "/list" + std::to_string(l->kind);
    if (dynamic_cast<ListItemElement*>(e) || dynamic_cast<BulletItemElement*>(e)) return "li";
    if (dynamic_cast<LineBreakElement*>(e)) return "br";
    if (dynamic_cast<ParagraphElement*>(e)) return "p";
    if (dynamic_cast<ParagraphEndElement*>(e)) return "/p";
    if (auto* h = dynamic_cast<HeadingElement*>(e)) return "h" + std::to_string(h->level);
    if (auto* h = dynamic_cast<HeadingEndElement*>(e)) return "/h" + std::to_string(h->level);
    return "";
}

// Texts carry the font size of their first character that is not a blank:
// a text of another size begins a run of its own. Analysis writes text
// without style tags, so a plain-text document read in analysis comes back
// in the sizes of HTML text: its sizes are left out (withSizes false).
inline std::vector<std::string> Content(wxHtml& view, bool withSizes = true) {
    std::vector<std::string> tokens;
    std::string run;
    int runSize = 0;
    bool sized = false;
    auto flush = [&] {
        std::string t = Collapsed(run);
        if (!t.empty()) tokens.push_back("\"" + t + "\"" + (withSizes ? std::to_string(runSize) : ""));
        run.clear();
        sized = false;
    };
    if (!view.lines) return tokens;
    for (PointerListNode* n = view.lines->head; n; n = n->next) {
        PageLine* line = static_cast<PageLine*>(n->data);
        for (PointerListNode* en = line->elements.head; en; en = en->next) {
            PageElement* e = static_cast<PageElement*>(en->data);
            if (auto* t = dynamic_cast<TextElement*>(e)) {
                std::string chars = std::string(t->breakBefore ? 1 : 0, t->breakBefore) + t->text.Text() +
                                    t->breakAfter.Text();
                if (!Collapsed(chars).empty()) {
                    if (sized && withSizes && t->fontSize != runSize) flush();
                    if (!sized) runSize = t->fontSize;
                    sized = true;
                }
                if (t->breakBefore) run += t->breakBefore;
                run += t->text.Text();
                run += t->breakAfter.Text();
            } else {
                std::string token = Token(e);
                if (!token.empty()) {
                    flush();
                    tokens.push_back(token);
                }
            }
        }
    }
    flush();
    return tokens;
}

// The characters of the page's texts in runs of one style, each run with
// its bits, size, family and colour (an element without a colour keeps the
// one before it), whatever elements the characters stand in.
inline std::vector<std::string> TextStyles(wxHtml& view) {
    std::vector<std::string> runs;
    if (!view.lines) return runs;
    std::string style, run;
    const wxColour* colour = nullptr;
    auto flush = [&] {
        if (!run.empty()) runs.push_back(run + " " + style);
        run.clear();
    };
    for (PointerListNode* n = view.lines->head; n; n = n->next) {
        PageLine* line = static_cast<PageLine*>(n->data);
        for (PointerListNode* en = line->elements.head; en; en = en->next) {
            auto* t = dynamic_cast<TextElement*>(static_cast<PageElement*>(en->data));
            if (!t) continue;
            if (t->colour) colour = t->colour;
            char rgb[16] = "none";
            if (colour) std::snprintf(rgb, sizeof rgb, "%02X%02X%02X", colour->Red(), colour->Green(), colour->Blue());
            std::string s = "b" + std::to_string(t->styleBits) + " s" + std::to_string(t->fontSize) + " f" +
                            std::to_string(t->family) + " c" + rgb;
            for (const char* c = t->text.Text(); *c; ++c) {
                if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r') continue;
                if (s != style) flush();
                style = s;
                run += *c;
            }
        }
    }
    flush();
    return runs;
}

inline std::string Joined(const std::vector<std::string>& tokens) {
    std::string s;
    for (const std::string& t : tokens) s += t + " ";
    return s;
}

}  // namespace roundtrip
