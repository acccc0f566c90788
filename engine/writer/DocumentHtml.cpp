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

// Only blanks and line ends, with the breaks the wrap dropped.
bool BlankText(const TextElement& t) {
    if (t.breakBefore && !HtmlWriter::IsBlank(t.breakBefore)) return false;
    for (const RefString* part : {&t.text, &t.breakAfter})
        for (int i = 0; i < part->Length(); ++i)
            if (!HtmlWriter::IsBlank(part->Text()[i])) return false;
    return true;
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
                AppendQuoted(a.value);
            else
                AppendQuoted(a.value);
        }
        out.append(">\n");
    }
    if (!v.bgSoundURL.IsEmpty()) {
        out.append("<BGSOUND src=");
        AppendQuoted(v.bgSoundURL);
        out.append(" loop=");
        AppendNumber(v.bgSoundLoop);
        out.append(">\n");
    }
    // Where a line was wrapped the text element writes back what the wrap
    // dropped (the one blank between two words, the '-' or '/' it broke at,
    // a line end), so lines are joined as they stand: a blank put between
    // every two lines' texts would split a word that only a tag or a
    // reference had cut into two elements.
    if (v.lines) {
        for (PointerListNode* n = v.lines->head; n; n = n->next) {
            PageLine* line = static_cast<PageLine*>(n->data);
            for (PointerListNode* en = line->elements.head; en; en = en->next)
                WriteElement(*static_cast<PageElement*>(en->data));
        }
    }
    // The line end after the page's last word would try it.
    if (loneBreakEnd != std::string::npos) KeepLoneBreak();
    // The end tags must not be read as raw text.
    if (rawText != kNotRaw) LeaveRawText();
    if (!v.isFramesetPage) out.append("\n</BODY>");
    out.append("\n</HTML>\n");
}

void HtmlWriter::KeepLoneBreak() {
    out.insert(loneBreakEnd, "&#0;");
    loneBreakEnd = std::string::npos;
}

void HtmlWriter::WriteElement(PageElement& e) {
    const size_t start = out.size();
    modesEnd = start;
    e.WriteHtml(*this);
    const TextElement* text = e.IsText() ? static_cast<const TextElement*>(&e) : nullptr;
    // Only what the reader turns into an element of its own counts. An
    // element that wrote nothing (a form control) leaves the reader where
    // the element before it did, and so may blanks: the reader skips them
    // at the start of a line. Nor do the mode tags written before it.
    if (out.size() != modesEnd && !(text && BlankText(*text))) wroteParagraphStart = e.IsParagraphStart() != 0;
    pageParagraphStart = e.IsParagraphStart() != 0;
    if (out.size() != modesEnd) {
        laidOut = true;
        laidOutText = text != nullptr;
    }

    // A character carried past an element would not stand where it stood;
    // an element that wrote nothing leaves the question to the next one.
    if (loneBreakEnd != std::string::npos && !text && out.size() != start) KeepLoneBreak();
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
