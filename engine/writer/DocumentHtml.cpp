// The document frame around the elements: prologue from the page-level
// strings the tag handlers stored, the lines in order, the epilogue.
#include <cstring>
#include <string>

#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "engine/view/wxHtml.h"
#include "engine/writer/HtmlWriter.h"

namespace {

// A comment ends at the first "-->", so one inside the text must not stand
// whole.
void AppendCommentText(HtmlWriter& w, const RefString& text) {
    const char* t = text.Text();
    for (int i = 0; i < text.Length(); ++i) {
        w.Append(t[i]);
        if (t[i] == '-' && t[i + 1] == '-' && t[i + 2] == '>') {
            w.Append('-');
            w.Append(' ');
            ++i;
        }
    }
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Only blanks and line ends, with the breaks the wrap dropped.
bool BlankText(const TextElement& t) {
    if (t.breakBefore && !Blank(t.breakBefore)) return false;
    for (const RefString* part : {&t.text, &t.breakAfter})
        for (int i = 0; i < part->Length(); ++i)
            if (!Blank(part->Text()[i])) return false;
    return true;
}

// The page's last word, ended by the end of the text, was never tried
// against the margin; the line end and tags written after it are. A word
// that is nothing but a '-' or '/' and runs past the margin after another
// element would be cut at that character, which then has no text to stay
// on and is lost. A reference that gives nothing places the word before
// the line end can try it, as the end of the text did.
bool LoneBreakPastMargin(const TextElement& t, const PageLine& line) {
    if (t.breakBefore || !t.breakAfter.IsEmpty() || t.text.Length() != 1) return false;
    char c = t.text.Text()[0];
    bool firstOfLine = line.elements.head && line.elements.head->data == &t;
    return (c == '-' || c == '/') && !firstOfLine && t.x + t.width >= line.rightMargin;
}

}  // namespace

void HtmlWriter::WriteDocument() {
    const wxHtml& v = view;
    out.append("<HTML>\n");
    if (!v.documentComment.IsEmpty()) {
        out.append("<!-- ");
        AppendCommentText(*this, v.documentComment);
        out.append(" -->\n");
    }
    out.append("<HEAD>\n<TITLE>");
    AppendText(v.title);
    out.append("</TITLE>\n</HEAD>\n");
    if (!v.isFramesetPage) {
        out.append("<BODY");
        struct Attribute {
            const RefString& value;
            const char* name;
            bool url;
        };
        const Attribute body[] = {{v.backgroundURL, " background=", true}, {v.bgColorName, " bgcolor=", false},
                                  {v.textColorName, " text=", false},      {v.linkColorName, " link=", false},
                                  {v.vlinkColorName, " vlink=", false},    {v.alinkColorName, " alink=", false}};
        for (const Attribute& a : body) {
            if (a.value.IsEmpty()) continue;
            out.append(a.name);
            if (a.url)
                AppendQuotedURL(a.value);
            else
                AppendQuoted(a.value);
        }
        out.append(">\n");
    }
    if (!v.bgSoundURL.IsEmpty()) {
        out.append("<BGSOUND src=");
        AppendQuotedURL(v.bgSoundURL);
        out.append(" loop=");
        AppendNumber(v.bgSoundLoop);
        out.append(">\n");
    }
    // Where a line was wrapped the text element writes back what the wrap
    // dropped (the one blank between two words, the '-' or '/' it broke at,
    // a line end), so lines are joined as they stand: a blank put between
    // every two lines' texts would split a word that only a tag or a
    // reference had cut into two elements.
    const PageElement* last = nullptr;
    const PageLine* lastLine = nullptr;
    if (v.lines) {
        for (PointerListNode* n = v.lines->head; n; n = n->next) {
            PageLine* line = static_cast<PageLine*>(n->data);
            for (PointerListNode* en = line->elements.head; en; en = en->next) {
                last = static_cast<PageElement*>(en->data);
                lastLine = line;
                WriteElement(*static_cast<PageElement*>(en->data));
            }
        }
    }
    if (last && last->IsText() && LoneBreakPastMargin(*static_cast<const TextElement*>(last), *lastLine))
        out.append("&#0;");
    // The end tags must not be read as raw text.
    if (rawText != kNotRaw) LeaveRawText();
    if (!v.isFramesetPage) out.append("\n</BODY>");
    out.append("\n</HTML>\n");
}

void HtmlWriter::WriteElement(PageElement& e) {
    modesEnd = out.size();
    e.WriteHtml(*this);
    // Only what the reader turns into an element of its own counts. An
    // element that wrote nothing (a form control) leaves the reader where
    // the element before it did, and so may blanks: the reader skips them
    // at the start of a line. Nor do the mode tags written before it.
    if (out.size() != modesEnd && !(e.IsText() && BlankText(static_cast<TextElement&>(e))))
        wroteParagraphStart = e.IsParagraphStart() != 0;
    pageParagraphStart = e.IsParagraphStart() != 0;
}

void wxHtml::WriteDocumentHtml(std::string& out) {
    HtmlWriter w(*this);
    // About the size of the source: the text grows once or twice, not in
    // many steps through fresh memory.
    w.out.reserve(1024 + (documentText ? std::strlen(documentText) + std::strlen(documentText) / 4 : 0));
    w.WriteDocument();
    out.swap(w.out);
}

RefString wxHtml::GetGeneratedHtml() {
    std::string out;
    WriteDocumentHtml(out);
    return RefString(out.c_str(), (unsigned)out.size());
}
