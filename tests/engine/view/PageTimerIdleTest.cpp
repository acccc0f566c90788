// The page timer runs only while the page has something for it to do: an
// idle page with controls must not wake the toolkit ten times a second.
#include <string>

#include "tests/engine/LoadFixture.h"

namespace {

class PageTimerIdle : public LoadFixture {};

TEST_F(PageTimerIdle, RunsOnlyForAMarqueeOrAPendingPull) {
    const struct {
        const char* what;
        const char* page;
        bool runs;
    } cases[] = {
        {"a form", "<FORM ACTION=s><INPUT NAME=q><INPUT TYPE=RADIO NAME=r><INPUT TYPE=SUBMIT></FORM>", false},
        {"plain text", "<P>nothing moves here", false},
        {"a marquee", "<MARQUEE>Moving words</MARQUEE>", true},
        {"a client pull", "<META HTTP-EQUIV=Refresh CONTENT=\"30; URL=elsewhere.html\"><P>waiting", true},
    };
    MakeView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view->SetPage(const_cast<char*>(c.page), 1);
        EXPECT_EQ(view->pageTimer.IsRunning(), c.runs);
    }
    // Once the pull is no longer wanted the next tick stops the timer.
    ASSERT_TRUE(view->pageTimer.IsRunning());
    view->refreshDelay = -1;
    view->pageTimer.Notify();
    EXPECT_FALSE(view->pageTimer.IsRunning());
}

}  // namespace
