// The page timer of every view: the marquee's step and client pull.

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/draw/SurfaceColours.h"
#include "engine/view/MarqueeStep.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

namespace {

time_t SystemClock() { return time(nullptr); }

// "#rrggbb" as a number (not mapped to the palette), a colour name, or the
// fallback when the text is empty.
SurfaceColour MarqueeColour(const RefString& text, SurfaceColour fallback) {
    const char* t = text.Text();
    if (t[0] == '#') {
        long rgb = std::strtol(t + 1, nullptr, 16);
        return SurfaceColour::FromPacked(rgb & 0xFFFFFF);
    }
    if (!text.IsEmpty()) return ToSurfaceColour(FindHtmlColour(t));
    return fallback;
}

}  // namespace

time_t (*wxHtml::PageClock)() = SystemClock;

void PageTimer::Notify() {
    wxHtml* v = view;
    if (!v) return;
    ticks += 1;
    if (!v->PageTimerHasWork()) {
        // Every tick wakes the toolkit, which then walks all the view's
        // windows: a page with nothing to move or pull lets it sleep.
        Stop();
        return;
    }
    // The marquee stands still while anything is fetched.
    if (ticks % 2 == 0 && ActiveRequestCount == 0) v->DrawMarquee();
    // Client pull may load a page, and the view may be gone when that
    // returns: nothing of it (or of this timer, its member) is touched after.
    if (v->refreshDelay != -1) v->CheckRefresh();
}

bool wxHtml::PageTimerHasWork() const { return !marqueeText.IsEmpty() || refreshDelay != -1; }

void wxHtml::CheckRefresh() {
    if (refreshDelay == -1 || PageClock() - pageStartTime < refreshDelay) return;
    refreshDelay = -1;
    if (!refreshURL.IsEmpty()) {
        RefString url = refreshURL;
        LoadURL(url, 0, 0, 0);
        return;
    }
    RefString url = currentURL;
    RemoveFromCache(url);
    LoadURL(url, 0, 0, 0);
}

void wxHtml::DrawMarquee() {
    if (marqueeText.IsEmpty()) return;
    DrawSurface* dc = GetDrawSurface();
    if (!dc) return;

    SurfaceColour page = backgroundColour ? ToSurfaceColour(backgroundColour) : SurfaceColour(255, 255, 255);
    SurfaceColour box = MarqueeColour(marqueeBgColor, page);
    dc->SetBackground(box, kDrawSolid);
    dc->SetBackgroundMode(kDrawSolid);
    dc->SetBrush(box, kDrawSolid);
    dc->SetPen(box, 1, kDrawTransparent);
    dc->SetTextBackground(box);
    dc->DrawRectangle(marqueeX, marqueeY, marqueeWidth, marqueeHeight);

    dc->SetTextForeground(MarqueeColour(marqueeTextColor, SurfaceColour(0, 0, 0)));
    if (marqueeFontSize > 0) {
        int size = fontSize, bits = styleBits;
        fontSize = marqueeFontSize;
        styleBits = marqueeStyleBits;
        ApplyFont(dc);
        fontSize = size;
        styleBits = bits;
    }
    const std::string padded = MarqueePaddedText(std::string(marqueeText.Text(), (size_t)marqueeText.Length()));
    const std::string drawn =
        MarqueeStepText(padded, MarqueeRoom(marqueeWidth, baseLeftMargin, marqueeCharWidth), &marqueeOffset);
    if (!drawn.empty()) dc->DrawText(drawn.c_str(), (int)drawn.size(), marqueeX + baseLeftMargin, marqueeY + 5);

    // Back to the page's own state; a repaint may have left no font size or
    // colour to go back to, and then that part stays as the marquee set it.
    if (fontSize > 0) ApplyFont(dc);
    if (backgroundColour) {
        dc->SetBackground(ToSurfaceColour(backgroundColour), kDrawSolid);
        dc->SetBrush(ToSurfaceColour(backgroundColour), kDrawTransparent);
    }
    dc->SetBackgroundMode(kDrawTransparent);
    if (textColour) dc->SetTextForeground(ToSurfaceColour(textColour));

    // Only the box changed: show it without laying the page out again.
    int originX = 0, originY = 0;
    GetViewStart(&originX, &originY);
    wxRect changed((int)marqueeX - originX * kScrollUnitPixels - 1, (int)marqueeY - originY * kScrollUnitPixels - 1,
                   (int)marqueeWidth + 3, (int)marqueeHeight + 3);
    wxPanel::Refresh(false, &changed);
}
