// What a user does to the controls of a view's page, as the toolkit would
// deliver it.
#pragma once

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include <string>

#include "engine/forms/FormControl.h"
#include "engine/view/wxHtml.h"
#include "platform/wx/Latin1.h"

namespace formtest {

// The n-th control (0 first) of that kind and NAME, in the order made.
inline FormControl* Find(wxHtml* view, FormControlKind kind, const char* name = nullptr, int n = 0) {
    for (auto& c : view->pageControls)
        if (c->kind == kind && (!name || c->name == name) && n-- == 0) return c.get();
    return nullptr;
}

inline void Press(FormControl* c) {
    ASSERT_NE(c, nullptr);
    auto* button = dynamic_cast<wxButton*>(c->window);
    ASSERT_NE(button, nullptr);
    wxCommandEvent e(wxEVT_BUTTON, button->GetId());
    e.SetEventObject(button);
    button->ProcessWindowEvent(e);
}

inline void Type(FormControl* c, const std::string& latin1) {
    ASSERT_NE(c, nullptr);
    auto* field = dynamic_cast<wxTextCtrl*>(c->window);
    ASSERT_NE(field, nullptr);
    field->ChangeValue(Latin1ToWx(latin1));
}

}  // namespace formtest
