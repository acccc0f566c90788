// What each kind of element writes back. Only text writes the tags that
// change the style; the tags of links and headings change it in the reader
// too, which the writer's current style follows.
#include <cctype>
#include <strings.h>

#include "engine/elements/Elements.h"
#include "engine/view/wxHtml.h"
#include "engine/writer/HtmlWriter.h"

void PageElement::WriteHtml(HtmlWriter& w) { w.Record(*this); }

void TextElement::WriteHtml(HtmlWriter& w) {
    if (text.IsEmpty() && !breakBefore && breakAfter.IsEmpty()) return;
    if (!w.analysisMode) w.WriteStyleChange(*this);
    w.AppendTextElement(*this);
}

void RawTagElement::WriteHtml(HtmlWriter& w) {
    // A tag read in a raw mode (inside PLAINTEXT, SCRIPT or COMMENT) was
    // never markup; Record puts the reader into raw text for it, or it would
    // become markup when the page is read again.
    w.Record(*this);
    w.Append('<');
    // A tag that held a carriage return lost it when it was read; a '<' that
    // stood before one would start a new tag here without it.
    const char* t = tagText.Text();
    for (int i = 0; i < tagText.Length(); ++i) {
        w.Append(t[i]);
        // Nor may a tag that was no comment hold the start of one, which
        // the reader looks for anywhere in a tag (analysis keeps the page's
        // comments as tags, and writes them as they were).
        if (w.CommentStart(t + i)) w.Append(HtmlWriter::kTagBreak);
        unsigned char next = (unsigned char)t[i + 1];
        if (t[i] == '<' && (isalpha(next) || next == '#' || next == '!' || next == '/')) w.Append(HtmlWriter::kTagBreak);
    }
    w.Append('>');
    const char* name = tagText.Text();
    if (w.analysisMode) {
        if (strcasecmp(name, "PLAINTEXT") == 0) w.rawText = HtmlWriter::kPlainText;
        if (strcasecmp(name, "/PLAINTEXT") == 0) w.rawText = HtmlWriter::kNotRaw;
        return;
    }
    if (!rawText && w.rawText == HtmlWriter::kNotRaw) {
        if (strncasecmp(name, "BASEFONT", 8) == 0)
            w.ReadBaseFont(name);
        else
            w.ReadBlockStyle(name);
    }
    // With frames shown NOFRAMES puts the reader into a skipping raw mode,
    // from which only its end tag (or "</SCRIPT>") brings it back.
    if (w.view.framesEnabled && strcasecmp(name, "NOFRAMES") == 0) w.rawText = HtmlWriter::kSkipping;
    if (w.view.framesEnabled && strcasecmp(name, "/NOFRAMES") == 0) w.rawText = HtmlWriter::kNotRaw;
}

void AnchorElement::WriteHtml(HtmlWriter& w) {
    w.Record(*this);
    w.Append("<A ");
    if (!target.IsEmpty()) {
        w.Append("target=");
        w.AppendBare(target);
        w.Append(' ');
    }
    if (isName) {
        w.Append("name=");
        w.AppendQuoted(href);
    } else if (!bare) {
        w.Append("href=");
        w.AppendQuoted(href);
    }
    w.Append('>');
    w.ReadAnchorStart(*this);
}

void AnchorEndElement::WriteHtml(HtmlWriter& w) {
    w.EnterModes(*this);
    w.Append("</A>");
    w.Record(*this);
    w.RestoreStyle();
}

void ImageElement::WriteHtml(HtmlWriter& w) {
    w.Record(*this);
    w.Append("<IMG src=");
    w.AppendQuoted(src);
    if (width > 0 && height > 0) {
        w.Append(" width=");
        w.AppendNumber(width);
        w.Append(" height=");
        w.AppendNumber(height);
    }
    if (border >= 0) {
        w.Append(" border=");
        w.AppendNumber(border);
    }
    if (!useMap.IsEmpty()) {
        w.Append(" usemap=");
        w.AppendQuoted(useMap);
    }
    if (isMap) w.Append(" ismap");
    if (!dynSrc.IsEmpty()) {
        w.Append(" dynsrc=");
        w.AppendQuoted(dynSrc);
        w.Append(" loop=");
        w.AppendNumber(loop);
    }
    static const char* const kAlign[] = {"none", "top", "middle", "bottom", "left", "right"};
    w.Append(" align=");
    w.Append(align >= kAlignTop && align <= kAlignRight ? kAlign[align] : "none");
    w.Append(" alt=");
    w.AppendQuoted(altText);
    w.Append('>');
}

void MarqueeElement::WriteHtml(HtmlWriter& w) {
    w.Record(*this);
    w.Append("\n<MARQUEE");
    if (!w.view.marqueeBgColor.IsEmpty()) {
        w.Append(" bgcolor=");
        w.AppendQuoted(w.view.marqueeBgColor);
    }
    if (!w.view.marqueeTextColor.IsEmpty()) {
        w.Append(" fgcolor=");
        w.AppendQuoted(w.view.marqueeTextColor);
    }
    w.Append('>');
    w.AppendText(w.view.marqueeText);
    w.Append("</MARQUEE>\n");
}

void RuleElement::WriteHtml(HtmlWriter& w) {
    w.Record(*this);
    w.Append("\n<HR size=");
    w.AppendNumber(height);
    w.Append(">\n");
}

namespace {
const char* const kListOpen[] = {"", "<OL>", "<UL>", "<MENU>", "<DIR>", "<DL>"};
const char* const kListClose[] = {"", "</OL>", "</UL>", "</MENU>", "</DIR>", "</DL>"};
const char* ListTag(const char* const* table, int kind) { return kind >= kListOL && kind <= kListDL ? table[kind] : ""; }
}  // namespace

void ListStartElement::WriteHtml(HtmlWriter& w) {
    w.Record(*this);
    w.Append('\n');
    w.Append(ListTag(kListOpen, kind));
}

void ListEndElement::WriteHtml(HtmlWriter& w) {
    w.EnterModes(*this);
    w.Append('\n');
    w.Append(ListTag(kListClose, kind));
    w.Append('\n');
    w.Record(*this);
}

void ListItemElement::WriteHtml(HtmlWriter& w) {
    w.Record(*this);
    w.Append("\n<LI>");
}

void BulletItemElement::WriteHtml(HtmlWriter& w) {
    w.Record(*this);
    w.Append("\n<LI>");
}

void LineBreakElement::WriteHtml(HtmlWriter& w) {
    w.Record(*this);
    w.Append("<BR>\n");
}

void ParagraphElement::WriteHtml(HtmlWriter& w) {
    w.Record(*this);
    // Two paragraph starts of the page with nothing written between them
    // would be read as one; a blank given by reference is text the reader
    // keeps at a line start (a plain blank there it skips), and holds the
    // line the unwritten elements stood on. One blank alone: a second one
    // (the line feed) could be wrapped off a narrow line, taking the first.
    if (!w.analysisMode && w.wroteParagraphStart && !w.pageParagraphStart)
        w.Append("&#32;<P");
    else
        w.Append("\n<P");
    if (center) w.Append(" align=center");
    if (right) w.Append(" align=right");
    w.Append(">\n");
}

void ParagraphEndElement::WriteHtml(HtmlWriter& w) {
    w.Record(*this);
    w.Append("\n</P>\n");
}

void HeadingElement::WriteHtml(HtmlWriter& w) {
    w.Record(*this);
    w.Append("\n<H");
    w.AppendNumber(level);
    if (!align.IsEmpty()) {
        w.Append(" align=");
        w.AppendBare(align);
    }
    w.Append('>');
    w.ReadHeadingStart(level);
}

void HeadingEndElement::WriteHtml(HtmlWriter& w) {
    w.Record(*this);
    w.Append("</H");
    w.AppendNumber(level);
    w.Append(">\n");
    w.ReadHeadingEnd();
}
