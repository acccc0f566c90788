/*
 * Checks three small helpers around wx: numeric font codes turned into wx fonts, Latin-1 bytes and
 * file names turned into wxString and back, and YieldToEvents, which handles pending events from
 * inside running code. The font and text tests are plain calls with expected values. The yield
 * tests post work through wxTheApp, so an application object must exist, and they pump in loops
 * with a fixed limit so that a lost event fails the test instead of hanging it.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/timer.h>

#include <string>

#include "platform/wx/EventYield.h"
#include "platform/wx/FontMapping.h"
#include "platform/wx/Latin1.h"

// The meaning of a code depends on the function it is given to: 92 is bold as a weight but falls
// back to normal as a style. Codes outside a table get the default, such as 0 and 76 for families.
// A weight is a code too and not a number on the wx scale, so 700 gives 400.
TEST(FontMapping, LegacyCodesTable) {
    struct {
        int code;
        wxFontFamily family;
    } families[] = {{70, wxFONTFAMILY_DEFAULT}, {71, wxFONTFAMILY_DECORATIVE}, {72, wxFONTFAMILY_ROMAN},
                    {73, wxFONTFAMILY_SCRIPT},  {74, wxFONTFAMILY_SWISS},      {75, wxFONTFAMILY_MODERN},
                    {0, wxFONTFAMILY_DEFAULT},  {76, wxFONTFAMILY_DEFAULT}};
    for (auto& f : families) EXPECT_EQ(MapFontFamily(f.code), f.family) << f.code;
    struct {
        int code;
        wxFontStyle style;
    } styles[] = {{90, wxFONTSTYLE_NORMAL}, {93, wxFONTSTYLE_ITALIC}, {94, wxFONTSTYLE_SLANT}, {92, wxFONTSTYLE_NORMAL}};
    for (auto& s : styles) EXPECT_EQ(MapFontStyle(s.code), s.style) << s.code;
    struct {
        int code;
        int weight;
    } weights[] = {{90, 400}, {91, 300}, {92, 700}, {0, 400}, {700, 400}};
    for (auto& w : weights) EXPECT_EQ((int)MapFontWeight(w.code), w.weight) << w.code;
}

TEST(FontMapping, FontsAreSharedAndClampedWhenMade) {
    const wxFont& a = FindOrCreateFont(FontDesc(12, kFontRoman, kFontItalic, kFontBold, true));
    const wxFont& b = FindOrCreateFont(FontDesc(12, kFontRoman, kFontItalic, kFontBold, true));
    // Compares addresses: equal descriptions must give the same font object. The reference a is
    // used again after further fonts are made, so adding fonts must not move those already handed
    // out.
    EXPECT_EQ(&a, &b);
    EXPECT_TRUE(a.IsOk());
    EXPECT_EQ(a.GetPointSize(), 12);
    EXPECT_EQ(a.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(a.GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_TRUE(a.GetUnderlined());
    EXPECT_NE(&FindOrCreateFont(FontDesc(12, kFontRoman, kFontItalic, kFontBold, false)), &a);
    EXPECT_EQ(FindOrCreateFont(FontDesc(12, kFontDefault, kFontStyleNormal, kFontLight)).GetWeight(), wxFONTWEIGHT_LIGHT);
    EXPECT_EQ(FindOrCreateFont(FontDesc(12, kFontDefault, kFontStyleNormal, kFontWeightNormal)).GetNumericWeight(), 400);
    // Teletype text needs fixed pitch.
    EXPECT_TRUE(FindOrCreateFont(FontDesc(12, kFontModern, kFontStyleNormal, kFontWeightNormal)).IsFixedWidth());
    struct {
        int asked, made;
    } sizes[] = {{0, 1}, {-4, 1}, {1, 1}, {256, 256}, {300, 256}};
    // Sizes are limited to 1 to 256 only in the font that is made: 300 gives a 256 point font,
    // while the description still says 300.
    for (auto& s : sizes) {
        FontDesc font(s.asked, kFontSwiss, kFontStyleNormal, kFontWeightNormal);
        EXPECT_EQ(FindOrCreateFont(font).GetPointSize(), s.made) << s.asked;
        EXPECT_EQ(font.pointSize, s.asked);
    }
}

TEST(Latin1, EveryByteRoundTrips) {
    std::string all;
    // Starts at 1 because the zero byte has its own check in the next test. Byte c lands at index
    // c - 1 and must become the code point of the same number.
    for (int c = 1; c < 256; ++c) all += (char)c;
    wxString w = Latin1ToWx(all);
    ASSERT_EQ(w.length(), 255u);
    for (int c = 1; c < 256; ++c) EXPECT_EQ((int)w[(size_t)(c - 1)].GetValue(), c);
    EXPECT_EQ(WxToLatin1(w), all);
    std::string high;
    for (int c = 0x80; c <= 0xFF; ++c) high += (char)c;
    // Goes through the pointer form, which has to find the length itself, whereas the checks above
    // use the std::string form.
    EXPECT_EQ(WxToLatin1(Latin1ToWx(high.c_str())), high);
    // What the plain constructor would lose.
    EXPECT_EQ(Latin1ToWx("caf\xe9"), wxString(L"caf\u00e9"));
}

TEST(Latin1, LengthsNullsAndWideCharacters) {
    EXPECT_EQ(Latin1ToWx(nullptr), wxString());
    EXPECT_EQ(Latin1ToWx("abcdef", 3), wxString("abc"));
    // The explicit length 3 keeps the zero byte in the string. The std::string form must carry it
    // through both ways and not stop there.
    std::string withNul("a\0b", 3);
    EXPECT_EQ(Latin1ToWx(withNul).length(), 3u);
    EXPECT_EQ(WxToLatin1(Latin1ToWx(withNul)), withNul);
    EXPECT_EQ(Latin1ToWx(""), wxString());
    // Characters beyond Latin-1 cannot be stored in the document.
    EXPECT_EQ(WxToLatin1(wxString(L"x\u20acy\u00ff")), "x?y\xff");
}

TEST(Latin1, FileNames) {
    // The bytes C3 A9 are one character in UTF-8, so file names are decoded differently from
    // document text, where each byte is a character.
    wxString w = FileNameToWx("/tmp/caf\xc3\xa9.html");
    EXPECT_EQ(w, wxString(L"/tmp/caf\u00e9.html"));
    EXPECT_EQ(WxToFileName(w), "/tmp/caf\xc3\xa9.html");
    // Not valid in the file-name encoding: kept rather than dropped.
    wxString raw = FileNameToWx("/tmp/caf\xe9");
    // A lone E9 is not valid UTF-8. Only a non-empty result is required, not a particular
    // spelling.
    EXPECT_FALSE(raw.empty());
    EXPECT_EQ(FileNameToWx(""), wxString());
    EXPECT_EQ(WxToFileName(wxString()), "");
}

TEST(EventYield, ProcessesPostedEvents) {
    bool ran = false;
    wxTheApp->CallAfter([&] { ran = true; });
    // CallAfter only queues the function, so it runs during one of these yields.
    for (int i = 0; i < 100 && !ran; ++i) YieldToEvents();
    EXPECT_TRUE(ran);
}

// The outer function runs within a yield and yields again itself. The inner function sees depth 1
// only if it runs during that second yield, before the outer one lowers depth; if nested yields
// did nothing, innerRan would still be false at the end.
TEST(EventYield, NestedYieldStillProcessesEvents) {
    bool outerRan = false, innerRan = false, innerSeenInsideOuter = false;
    int depth = 0;
    wxTheApp->CallAfter([&] {
        outerRan = true;
        ++depth;
        wxTheApp->CallAfter([&] {
            innerRan = true;
            innerSeenInsideOuter = depth == 1;
        });
        // This runs inside the test's yield; it must not be refused.
        for (int i = 0; i < 100 && !innerRan; ++i) YieldToEvents();
        --depth;
    });
    for (int i = 0; i < 100 && !outerRan; ++i) YieldToEvents();
    EXPECT_TRUE(outerRan);
    EXPECT_TRUE(innerRan);
    EXPECT_TRUE(innerSeenInsideOuter);
}

namespace {
// Overriding Notify receives the tick directly, so the timer needs no owner window or event
// handler.
class FlagTimer : public wxTimer {
public:
    void Notify() override { fired = true; }
    bool fired = false;
};
}  // namespace

TEST(EventYield, TimerFiresDuringNestedYield) {
    FlagTimer timer;
    bool timerSeenInside = false, done = false;
    wxTheApp->CallAfter([&] {
        // The timer is started inside the posted function, so its tick can only arrive while the
        // outer yield is still on the stack.
        timer.StartOnce(1);
        // Yield until the timer has fired, as a network wait would.
        for (int i = 0; i < 5000 && !timer.fired; ++i) {
            YieldToEvents();
            // The sleep lets real time pass, since 5000 empty yields could finish before the 1 ms
            // timer is due. It also makes the limit about five seconds or more.
            if (!timer.fired) wxMilliSleep(1);
        }
        // Recorded before the function returns; a tick that arrived later would not show that
        // nested yields deliver timers.
        timerSeenInside = timer.fired;
        done = true;
    });
    for (int i = 0; i < 100 && !done; ++i) YieldToEvents();
    EXPECT_TRUE(done);
    EXPECT_TRUE(timerSeenInside);
}
