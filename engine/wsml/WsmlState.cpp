/*
 * Keeps the parameter lists and replaces their names inside attribute values. SetParameters only
 * appends, so a caller that wants a new set calls ClearParameters first; NextAttribute then runs
 * each value it reads through SubstituteParameter. The lists are global, so a set made through one
 * view also applies to another.
 */
#include "engine/wsml/WsmlState.h"

#include <cstring>

#include "base/URLUtil.h"
#include "engine/view/wxHtml.h"

WsmlLevel WsmlLevels[kWsmlLevels];
RefString WsmlRootTarget;
std::vector<RefString> ActiveParamNames;
std::vector<RefString> ActiveParamValues;
PageLinkElement* CurrentPageLink = nullptr;
wxHtml* CurrentPageLinkView = nullptr;

RefString SubstituteParameter(const RefString& text, const RefString& name, const RefString& value) {
    if (text.IsEmpty() || name.IsEmpty()) return text;
    int at = text.Find(name.Text());
    if (at < 0) return text;
    RefString result(text.Text(), (unsigned)at);
    result += value;
    result += text.Text() + at + name.Length();
    return result;
}

void ForgetWsmlPageLink(wxHtml* view) {
    if (CurrentPageLinkView == view) {
        CurrentPageLink = nullptr;
        CurrentPageLinkView = nullptr;
    }
}

void wxHtml::SetParameters(const std::vector<RefString>& names, const std::vector<RefString>& values) {
    ActiveParamNames.insert(ActiveParamNames.end(), names.begin(), names.end());
    ActiveParamValues.insert(ActiveParamValues.end(), values.begin(), values.end());
}

void wxHtml::ClearParameters() {
    ActiveParamNames.clear();
    ActiveParamValues.clear();
}

int wxHtml::NextAttribute(char** cursor, RefString* name, RefString* value) {
    if (!ReadAttribute(cursor, name, value)) return 0;
    if (!value) return 1;
    // The parameter added last is applied first.
    size_t n = std::min(ActiveParamNames.size(), ActiveParamValues.size());
    // A parameter's value may hold the name of one added earlier: with A=x and then B=A1, the text
    // B becomes A1 and then x1.
    for (size_t i = n; i-- > 0;) *value = SubstituteParameter(*value, ActiveParamNames[i], ActiveParamValues[i]);
    return 1;
}
