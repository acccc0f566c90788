// Pages with more controls than the window shows: a control gets its window
// when it comes into sight, and until then keeps what it submits.
#include <wx/odcombo.h>

#include <string>

#include "engine/forms/FormWindows.h"
#include "tests/engine/FormFixture.h"

namespace {

class FormManyControls : public FormFixture {
protected:
    static constexpr int kFields = 600;

    // One field per line under a submit button: far more lines than the window holds.
    static std::string FieldsPage() {
        std::string page = "<FORM ACTION=\"/s\"><INPUT TYPE=SUBMIT NAME=go VALUE=Go><BR>";
        for (int i = 0; i < kFields; ++i)
            page += "<INPUT NAME=f" + std::to_string(i) + " VALUE=v" + std::to_string(i) + "><BR>\n";
        return page + "</FORM>";
    }
    // The page index of each control window among the view's children, in
    // the children's order (the order Tab walks them).
    std::vector<int> WindowOrder() const {
        std::vector<int> order;
        for (wxWindow* child : submit->GetChildren())
            for (size_t i = 0; i < submit->pageControls.size(); ++i)
                if (submit->pageControls[i]->window == child) order.push_back((int)i);
        return order;
    }
    void ScrollTo(int unit) {
        submit->Scroll(0, unit);
        submit->PaintLines();
    }
    int WindowCount() const {
        int n = 0;
        for (auto& c : submit->pageControls) n += c->window != nullptr;
        return n;
    }
};

TEST_F(FormManyControls, OnlyControlsInSightGetWindowsAndEveryFieldIsSubmitted) {
    MakeFormView(800, 600);
    Show(FieldsPage());
    ASSERT_EQ(submit->pageControls.size(), (size_t)kFields + 1);
    FormControl* first = Control(FormControlKind::Text, "f0");
    FormControl* last = Control(FormControlKind::Text, ("f" + std::to_string(kFields - 1)).c_str());
    ASSERT_NE(first->window, nullptr);
    EXPECT_TRUE(first->window->IsShown());
    EXPECT_EQ(last->window, nullptr) << "a field far below the window";
    EXPECT_LT(WindowCount(), 60);

    // A field never shown still sends its value; one typed into sends the text.
    Type(first, "typed");
    Press(Control(FormControlKind::Submit, "go"));
    Settle();
    ASSERT_EQ(submit->loads.size(), 1u);
    EXPECT_NE(submit->loads[0].find("f0=typed"), std::string::npos) << submit->loads[0];
    EXPECT_NE(submit->loads[0].find("&f" + std::to_string(kFields - 1) + "=v" + std::to_string(kFields - 1)),
              std::string::npos)
        << submit->loads[0];
}

TEST_F(FormManyControls, WindowsMadeWhileScrollingKeepThePageOrderForTab) {
    MakeFormView(800, 600);
    Show(FieldsPage());
    int bottom = submit->GetScrollRange(wxVERTICAL);
    ASSERT_GT(bottom, 20);
    // The end of the page first, then its middle: windows made in that order.
    ScrollTo(bottom);
    FormControl* last = Control(FormControlKind::Text, ("f" + std::to_string(kFields - 1)).c_str());
    ASSERT_NE(last->window, nullptr);
    EXPECT_TRUE(last->window->IsShown());
    ScrollTo(bottom / 2);
    FormControl* middle = nullptr;
    for (auto& c : submit->pageControls)
        if (c->window && c->window->IsShown()) middle = c.get();
    ASSERT_NE(middle, nullptr);
    std::vector<int> order = WindowOrder();
    ASSERT_GT(order.size(), 3u);
    for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1], order[i]) << "child " << i;
    // What the user typed stays when the field scrolls out of sight and back.
    Type(middle, "kept");
    ScrollTo(0);
    ScrollTo(bottom / 2);
    EXPECT_EQ(Value(middle), "kept");
}

TEST_F(FormManyControls, ALongSelectHasEveryOptionAndSubmitsTheOneChosen) {
    const int options = 3000;
    std::string page = "<FORM ACTION=\"/s\"><SELECT NAME=pick>";
    for (int i = 0; i < options; ++i)
        page += "<OPTION VALUE=n" + std::to_string(i) + (i == 1234 ? " SELECTED" : "") + ">Option " +
                std::to_string(i) + "\n";
    page += "</SELECT><INPUT TYPE=SUBMIT NAME=go VALUE=Go></FORM>";
    MakeFormView(800, 600);
    Show(page);
    FormControl* pick = Control(FormControlKind::Choice, "pick");
    ASSERT_NE(pick, nullptr);
    ASSERT_NE(pick->window, nullptr);
    auto* items = dynamic_cast<wxItemContainer*>(pick->window);
    ASSERT_NE(items, nullptr);
    ASSERT_EQ((int)items->GetCount(), options);
    EXPECT_EQ(items->GetSelection(), 1234);
    EXPECT_EQ(WxToLatin1(items->GetString(options - 1)), "Option " + std::to_string(options - 1));
    items->SetSelection(2999);
    Press(Control(FormControlKind::Submit, "go"));
    Settle();
    ASSERT_EQ(submit->loads.size(), 1u);
    EXPECT_NE(submit->loads[0].find("pick=n2999"), std::string::npos) << submit->loads[0];
}

TEST_F(FormManyControls, ARadioButtonGetsTheRoomItsToolkitButtonNeeds) {
    MakeFormView(800, 600);
    Show("<FORM ACTION=\"/s\"><INPUT TYPE=RADIO NAME=r VALUE=a CHECKED><INPUT TYPE=RADIO NAME=r VALUE=b> after</FORM>");
    FormControl* a = Control(FormControlKind::Radio, "r", 0);
    FormControl* b = Control(FormControlKind::Radio, "r", 1);
    ASSERT_NE(a->window, nullptr);
    ASSERT_NE(b->window, nullptr);
    for (FormControl* c : {a, b}) {
        wxSize best = c->window->GetBestSize(), size = c->window->GetSize();
        EXPECT_GE(size.x, best.x);
        EXPECT_GE(size.y, best.y);
    }
    EXPECT_TRUE(Checked(a));
    EXPECT_FALSE(Checked(b));
    ClickRadio(b);
    EXPECT_FALSE(Checked(a));
    EXPECT_TRUE(Checked(b));
}

}  // namespace
