// The first tag handler: the raw and skip modes of PLAINTEXT, COMMENT,
// SCRIPT and NOFRAMES, which every tag is offered in every mode.
#include "engine/elements/Elements.h"
#include "engine/elements/PageElement.h"
#include "engine/tags/TagHandlerBase.h"
#include "engine/tags/TextStyle.h"
#include "engine/view/wxHtml.h"

namespace {

class RawModeHandler : TagHandlerBase {
public:
    using TagHandlerBase::TagHandlerBase;
    int Run();

private:
    using Row = TagRow<RawModeHandler>;
    static const Row kTags[];

    void Mode(int on) {
        v.rawText = on;
        v.skipText = on;
    }

    // The members the table names: each takes its row's argument, whether
    // the mode starts, and returns 0 when it declines the tag.
    int PlainText(int on);
    int Comment(int on);
    int Script(int on);
    int NoFrames(int on);
};

// A PLAINTEXT or COMMENT start inside raw text, or an end outside it, is
// left to the handlers after this one.
int RawModeHandler::PlainText(int on) {
    if ((v.rawText != 0) == (on != 0)) return 0;
    if (on) {
        v.styleBits |= kStyleTeletype;
        v.ApplyFont(dc);
        RawInAnalysis();
    } else {
        RawInAnalysis();
        v.styleBits &= ~kStyleTeletype;
        v.ApplyFont(dc);
    }
    v.rawText = on;
    return 1;
}

int RawModeHandler::Comment(int on) {
    if ((v.rawText != 0) == (on != 0)) return 0;
    Mode(on);
    return 1;
}

int RawModeHandler::Script(int on) {
    Mode(on);
    return 1;
}

int RawModeHandler::NoFrames(int on) {
    Raw();
    if (!v.analysisMode && v.framesEnabled) Mode(on);
    return 1;
}

// In the order they are tried: SCRIPT is known by how its text begins, the
// others by their whole text.
const RawModeHandler::Row RawModeHandler::kTags[] = {
    {"PLAINTEXT", TagMatch::Whole, &RawModeHandler::PlainText, 1},
    {"/PLAINTEXT", TagMatch::Whole, &RawModeHandler::PlainText, 0},
    {"COMMENT", TagMatch::Whole, &RawModeHandler::Comment, 1},
    {"/COMMENT", TagMatch::Whole, &RawModeHandler::Comment, 0},
    {"SCRIPT", TagMatch::Prefix, &RawModeHandler::Script, 1},
    {"/SCRIPT", TagMatch::Whole, &RawModeHandler::Script, 0},
    {"NOFRAMES", TagMatch::Whole, &RawModeHandler::NoFrames, 1},
    {"/NOFRAMES", TagMatch::Whole, &RawModeHandler::NoFrames, 0},
};

int RawModeHandler::Run() { return Dispatch(this, kTags); }

}  // namespace

int wxHtml::HandleRawModeTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText) {
    return RawModeHandler(*this, dc, wordPosition, wordBuffer, tagText).Run();
}
