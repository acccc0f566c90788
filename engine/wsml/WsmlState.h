// The process-wide WSML state: the settings of each project level and the
// parameters that attribute values get substituted with. One set for all
// views, touched only by the GUI thread.
#pragma once

#include <vector>

#include "base/RefString.h"

class PageLinkElement;
class wxHtml;

constexpr int kWsmlLevels = 16;

struct WsmlLevel {
    RefString target;      // output directory
    RefString base;        // source base directory
    RefString bgColor, text, background, link, vlink, alink;
    // The PARAMs given directly inside the project of this level, in order.
    std::vector<RefString> paramNames, paramValues;
};

extern WsmlLevel WsmlLevels[kWsmlLevels];
// The TARGET of the WSML tag that opened the block: every output path of
// the block must stay inside it, whatever its projects append.
extern RefString WsmlRootTarget;
extern std::vector<RefString> ActiveParamNames;
extern std::vector<RefString> ActiveParamValues;
// The link of the PAGE being read, and the view whose parse made it; both
// null outside a PAGE.
extern PageLinkElement* CurrentPageLink;
extern wxHtml* CurrentPageLinkView;

// The text with the first occurrence of name (case-sensitive) replaced by
// value; the text unchanged when either is empty or name does not occur.
RefString SubstituteParameter(const RefString& text, const RefString& name, const RefString& value);

// Forgets the page link when it belongs to the view's page (at the start and
// end of a parse and when the page is replaced).
void ForgetWsmlPageLink(wxHtml* view);
