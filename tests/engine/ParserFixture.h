// Layout tests: a view on the fixed-metric surface (12 pt: 6 px per
// character, 7.5 bold, 15 px high), a document laid out as SetPage would, and
// compact descriptions of the elements for table-driven assertions.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "engine/parser/ParseHtml.h"
#include "tests/engine/ViewFixture.h"

// A view that records the layout cursor at every tag beginning "PROBE" (the
// custom-tag hook is the last handler before the WSML one).
class ProbeView : public wxHtml {
public:
    struct Probe {
        std::string tag;
        float x, y, lineHeight;
        int fontSize, styleBits, skipText, rawText;
    };
    ProbeView(wxWindow* parent, int width, int height) : wxHtml(parent, 0, 0, width, height) {}
    int HandleCustomTag(DrawSurface*, char**, char*, char* tagText) override {
        if (strncmp(tagText, "PROBE", 5) != 0) return 0;
        probes.push_back(Probe{tagText, currentX, currentY, lineHeight, fontSize, styleBits, skipText, rawText});
        return 1;
    }
    std::vector<Probe> probes;
};

class ParserFixture : public ViewFixture {
protected:
    // A view of class V, made as V(parent, width, height), of exactly
    // width x height on the fixed-metric surface.
    template <class V>
    V* MakeFixedView(int width, int height) {
        ViewAbortFlag = 0;  // destroying an earlier view stops its loads
        frame = new wxFrame(nullptr, wxID_ANY, "test", wxPoint(0, 0), wxDefaultSize);
        frame->SetClientSize(width, height);
        V* made = new V(frame, width, height);
        made->SetSize(0, 0, width, height);
        view = made;
        auto fixed = std::make_unique<FixedMetricSurface>(width, height, 24);
        surface = fixed.get();
        view->SetDrawSurface(std::move(fixed));
        return made;
    }

    ProbeView* MakeProbeView(int width = 600, int height = 500) { return probe = MakeFixedView<ProbeView>(width, height); }

    const ProbeView::Probe& ProbeAt(size_t i) const { return probe->probes.at(i); }

    // Lays html out in a fresh (or the given) view of width x height.
    wxHtml* Layout(const std::string& html, int width = 600, int height = 500) {
        if (!view) MakeProbeView(width, height);
        free(view->documentText);
        view->documentText = strdup(html.c_str());
        view->LayoutDocument(width, height);
        return view;
    }

    // Every element of the stored lines, in order.
    std::vector<PageElement*> Elements() const {
        std::vector<PageElement*> out;
        for (PointerListNode* n = view->lines->head; n; n = n->next) {
            PageLine* line = static_cast<PageLine*>(n->data);
            for (PointerListNode* e = line->elements.head; e; e = e->next)
                out.push_back(static_cast<PageElement*>(e->data));
        }
        return out;
    }

    std::vector<PageLine*> Lines() const {
        std::vector<PageLine*> out;
        for (PointerListNode* n = view->lines->head; n; n = n->next) out.push_back(static_cast<PageLine*>(n->data));
        return out;
    }

    std::vector<TextElement*> TextElements() const {
        std::vector<TextElement*> out;
        for (PageElement* e : Elements())
            if (e->IsText()) out.push_back(static_cast<TextElement*>(e));
        return out;
    }

    // The texts of the TextElements joined with '|'.
    std::string Texts() const {
        std::string out;
        for (TextElement* t : TextElements()) {
            if (!out.empty()) out += '|';
            out += t->text.Text();
        }
        return out;
    }

    // One token per element: text in quotes, raw tags in angle brackets, and
    // short names for the kinds that only mark a place.
    static std::string Describe(PageElement* e) {
        if (auto* t = dynamic_cast<TextElement*>(e)) return std::string("\"") + t->text.Text() + "\"";
        if (auto* r = dynamic_cast<RawTagElement*>(e)) return std::string("<") + r->tagText.Text() + ">";
        if (auto* a = dynamic_cast<AnchorElement*>(e)) return std::string(a->isName ? "name:" : "a:") + a->href.Text();
        if (dynamic_cast<AnchorEndElement*>(e)) return "/a";
        if (auto* h = dynamic_cast<HeadingElement*>(e)) return "h" + std::to_string(h->level);
        if (auto* h = dynamic_cast<HeadingEndElement*>(e)) return "/h" + std::to_string(h->level);
        if (dynamic_cast<LineBreakElement*>(e)) return "br";
        if (auto* p = dynamic_cast<ParagraphElement*>(e))
            return std::string("p") + (p->center ? "c" : "") + (p->right ? "r" : "");
        if (dynamic_cast<ParagraphEndElement*>(e)) return "/p";
        if (auto* l = dynamic_cast<ListStartElement*>(e)) return "list" + std::to_string(l->kind);
        if (auto* l = dynamic_cast<ListEndElement*>(e)) return "/list" + std::to_string(l->kind);
        if (auto* n = dynamic_cast<NumberedItemElement*>(e)) return std::string("#") + n->label.Text();
        if (dynamic_cast<ListItemElement*>(e)) return "item";
        if (dynamic_cast<BulletItemElement*>(e)) return "bullet";
        return "?";
    }

    std::string Described() const {
        std::string out;
        for (PageElement* e : Elements()) {
            if (!out.empty()) out += ' ';
            out += Describe(e);
        }
        return out;
    }

    void TearDown() override {
        probe = nullptr;
        ViewFixture::TearDown();
    }

    ProbeView* probe = nullptr;
};
