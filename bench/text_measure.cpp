// How much the surface's width caches save over asking the toolkit, for the
// measuring pattern of the line layout: every growing prefix of a paragraph
// up to a line's length. Run under a display (xvfb-run).
#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/wx/WxDrawSurface.h"

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

std::vector<std::string> Prefixes() {
    const std::string para =
        "It was the best of times, it was the worst of times, it was the age of wisdom, it was the age of "
        "foolishness, it was the epoch of belief, it was the epoch of incredulity, it was the season of Light, "
        "it was the season of Darkness, it was the spring of hope, it was the winter of despair.";
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < para.size(); ++i) {
        if (para[i] != ' ') continue;
        out.push_back(para.substr(start, i - start + 1));
        if (i - start > 70) start = i + 1;  // a new line begins
    }
    return out;
}

template <typename F>
double MedianMicros(int runs, F f) {
    std::vector<double> t;
    for (int r = 0; r < runs; ++r) {
        auto a = std::chrono::steady_clock::now();
        f();
        auto b = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double, std::micro>(b - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    {
        WxDrawSurface s(100, 100);
        std::vector<std::string> texts = Prefixes();
        const int fonts[][2] = {{kFontDefault, kFontWeightNormal}, {kFontRoman, kFontBold}, {kFontModern, kFontWeightNormal}};
        for (auto& f : fonts) {
            s.SetFont(FontDesc(12, f[0], kFontStyleNormal, f[1]));
            float sink = 0;
            double toolkit = MedianMicros(15, [&] {
                for (const std::string& t : texts) {
                    int w = 0;
                    s.ToolkitTextExtent(t.data(), (int)t.size(), &w, nullptr, nullptr);
                    sink += (float)w;
                }
            });
            double cached = MedianMicros(15, [&] {
                for (const std::string& t : texts) {
                    float w = 0;
                    s.GetTextExtent(t.data(), (int)t.size(), &w, nullptr);
                    sink += w;
                }
            });
            const char* rule = s.RuleForCurrentFont() == WxDCSurface::MeasureRule::Characters ? "characters"
                               : s.RuleForCurrentFont() == WxDCSurface::MeasureRule::Words  ? "words"
                                                                                            : "whole texts";
            std::printf("family %d weight %d (%s): %zu measures, toolkit %.0f us, cached %.0f us, ratio %.1f%s\n",
                        f[0], f[1], rule, texts.size(), toolkit, cached, toolkit / (cached > 0 ? cached : 1),
                        sink > 0 ? "" : " (no widths?)");
        }
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
