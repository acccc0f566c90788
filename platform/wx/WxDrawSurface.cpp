#include "platform/wx/WxDrawSurface.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/TextExtentCache.h"
#include "platform/wx/FontMapping.h"
#include "platform/wx/Latin1.h"

namespace {

int Px(float v) { return (int)std::floor(v); }

wxColour ToWx(SurfaceColour c) { return wxColour(c.red, c.green, c.blue); }

bool HasBreakingCharacter(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c == '\t' || c == '\n' || c == '\r' || c == '\0') return true;
    }
    return false;
}

}  // namespace

// What is known of one font on one kind of device. The extents of its words
// (or of its whole texts) sit in the device's TextExtentCache under id.
struct FontMetrics {
    WxDCSurface::MeasureRule rule = WxDCSurface::MeasureRule::WholeText;
    uint32_t id = 0;
    int height = 0, descent = 0;
    int spaceWidth = 0;
    int charWidth[256];
    bool charTaller[256] = {};  // of another height than the font's
    bool measuresTogether = false;  // several words per toolkit call give their own widths
    // An f followed by this character makes one glyph of the two (a
    // ligature): words with that pair are measured alone. Learnt the first
    // time a word with an f is to be measured together.
    bool fJoins[256] = {};
    bool fPairsKnown = false;

    FontMetrics() {
        for (int& w : charWidth) w = -1;
    }
};

class TextMeasureCache {
public:
    FontMetrics& For(const wxFont* font, bool* created) {
        auto it = fonts_.find(font);
        *created = it == fonts_.end();
        if (*created) {
            it = fonts_.emplace(font, std::make_unique<FontMetrics>()).first;
            it->second->id = (uint32_t)fonts_.size();
        }
        return *it->second;
    }
    TextExtentCache extents;
    long toolkitMeasures = 0;

private:
    std::unordered_map<const wxFont*, std::unique_ptr<FontMetrics>> fonts_;
};

namespace {
TextMeasureCache& ScreenCache() {
    static TextMeasureCache cache;
    return cache;
}
}  // namespace

// ---------------------------------------------------------------- WxDCSurface

WxDCSurface::WxDCSurface(wxDC* dc, bool printer) : DrawSurface(printer), dc_(dc) {
    if (printer) {
        ownCache_ = std::make_unique<TextMeasureCache>();
        cache_ = ownCache_.get();
    } else {
        cache_ = &ScreenCache();
    }
    if (dc_) ApplyAll();
}

WxDCSurface::~WxDCSurface() = default;

void WxDCSurface::SetDC(wxDC* dc) {
    dc_ = dc;
    if (dc_) ApplyAll();
}

void WxDCSurface::ApplyAll() {
    penValid_ = brushValid_ = textColoursValid_ = false;
    ApplyFont();
    ApplyTextColours();
    ApplyPen();
    ApplyBrush();
    ApplyOrigin();
}

void WxDCSurface::ApplyFont() {
    metrics_ = nullptr;
    font_ = nullptr;
    if (!dc_) return;
    font_ = &FindOrCreateFont(GetFont());
    dc_->SetFont(*font_);
}

void WxDCSurface::ApplyTextColours() {
    // Every text element sets its colours before it draws; the DC is only
    // told when they change.
    if (!dc_) return;
    if (textColoursValid_ && appliedForeground_ == GetTextForeground() && appliedBackground_ == GetTextBackground() &&
        appliedMode_ == GetBackgroundMode())
        return;
    dc_->SetTextForeground(ToWx(GetTextForeground()));
    dc_->SetTextBackground(ToWx(GetTextBackground()));
    dc_->SetBackgroundMode(GetBackgroundMode() == kDrawSolid ? wxBRUSHSTYLE_SOLID : wxBRUSHSTYLE_TRANSPARENT);
    appliedForeground_ = GetTextForeground();
    appliedBackground_ = GetTextBackground();
    appliedMode_ = GetBackgroundMode();
    textColoursValid_ = true;
}

void WxDCSurface::ApplyPen() {
    if (!dc_ || (penValid_ && appliedPen_ == GetPen())) return;
    const PenDesc& p = GetPen();
    // A width computed from a small box can come out negative.
    int width = p.width < 0 ? 0 : p.width;
    wxPen* pen = wxThePenList->FindOrCreatePen(ToWx(p.colour), width,
                                               p.style == kDrawTransparent ? wxPENSTYLE_TRANSPARENT : wxPENSTYLE_SOLID);
    dc_->SetPen(*pen);
    appliedPen_ = p;
    penValid_ = true;
}

void WxDCSurface::ApplyBrush() {
    if (!dc_ || (brushValid_ && appliedBrush_ == GetBrush())) return;
    const BrushDesc& b = GetBrush();
    wxBrush* brush = wxTheBrushList->FindOrCreateBrush(
        ToWx(b.colour), b.style == kDrawTransparent ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID);
    dc_->SetBrush(*brush);
    appliedBrush_ = b;
    brushValid_ = true;
}

void WxDCSurface::ApplyOrigin() {
    if (dc_) dc_->SetDeviceOrigin(-(wxCoord)OriginX(), -(wxCoord)OriginY());
}

void WxDCSurface::ToolkitTextExtent(const char* text, int length, int* width, int* height, int* descent) {
    wxCoord w = 0, h = 0, d = 0;
    if (dc_) dc_->GetTextExtent(Latin1ToWx(text, length), &w, &h, &d);
    ++cache_->toolkitMeasures;
    if (width) *width = w;
    if (height) *height = h;
    if (descent) *descent = d;
}

int WxDCSurface::CharWidth(FontMetrics& m, unsigned char c) {
    if (m.charWidth[c] < 0) {
        char ch = (char)c;
        int h = 0, d = 0;
        ToolkitTextExtent(&ch, 1, &m.charWidth[c], &h, &d);
        m.charTaller[c] = h != m.height || d != m.descent;
    }
    return m.charWidth[c];
}

long WxDCSurface::ToolkitMeasureCount() const { return cache_->toolkitMeasures; }

namespace {

// Texts whose joined width must equal the sum of their parts for a rule to be
// trusted: kerning and ligature pairs, and every printable character next to
// blanks.
const char kCharacterProbe[] = "AVATo WaLTYoffiflfj.,;:'\"rnm -=>www!=/\\|ij";

// The character that follows a group of words measured together.
constexpr char kBatchEnd = 'x';
constexpr size_t kWordsTogether = 64;
constexpr size_t kMaxWordTogether = 64;

bool IsSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string WordProbe() {
    std::string s = "AV To. Wa, LT Yo; ff fi 'A' \"T\" (V) [W] f r L P F 7 1";
    for (int c = 33; c < 127; ++c) {
        s += ' ';
        s += (char)c;
    }
    for (int c = 0xA1; c <= 0xFF; ++c) {
        s += ' ';
        s += (char)c;
    }
    s += ' ';
    return s;
}

}  // namespace

WxDCSurface::MeasureRule WxDCSurface::RuleForCurrentFont() {
    if (metrics_) return metrics_->rule;
    // The font was looked up when it was set; measuring runs between font
    // changes must not repeat that lookup.
    if (!font_) font_ = &FindOrCreateFont(GetFont());
    bool created = false;
    FontMetrics& m = cache_->For(font_, &created);
    metrics_ = &m;
    if (!created) return m.rule;
    ToolkitTextExtent("X", 1, nullptr, &m.height, &m.descent);
    ToolkitTextExtent(" ", 1, &m.spaceWidth, nullptr, nullptr);
    int joined = 0;
    ToolkitTextExtent(kCharacterProbe, -1, &joined, nullptr, nullptr);
    int sum = 0;
    for (const char* p = kCharacterProbe; *p; ++p) sum += CharWidth(m, (unsigned char)*p);
    if (sum == joined) {
        m.rule = MeasureRule::Characters;
        return m.rule;
    }
    std::string probe = WordProbe();
    ToolkitTextExtent(probe.data(), (int)probe.size(), &joined, nullptr, nullptr);
    sum = 0;
    size_t i = 0;
    while (i < probe.size()) {
        if (probe[i] == ' ') {
            sum += m.spaceWidth;
            ++i;
            continue;
        }
        size_t end = probe.find(' ', i);
        if (end == std::string::npos) end = probe.size();
        int w = 0, h = 0, d = 0;
        // A character alone is measured once, as the character's width,
        // which the words measured later ask for too.
        bool alone = end - i == 1;
        unsigned char single = (unsigned char)probe[i];
        if (alone) {
            w = CharWidth(m, single);
            h = m.height;
            d = m.descent;
        }
        if (!alone || m.charTaller[single])
            ToolkitTextExtent(probe.data() + i, (int)(end - i), &w, &h, &d);
        cache_->extents.Insert(m.id, std::string_view(probe).substr(i, end - i), TextExtentCache::Extent{w, h, d});
        sum += w;
        i = end;
    }
    // Each probe word stays cached as what it is: the width of exactly that
    // text, which holds under every rule.
    m.rule = sum == joined ? MeasureRule::Words : MeasureRule::WholeText;
    if (m.rule == MeasureRule::Words) m.measuresTogether = TogetherMatchesAlone(m, probe);
    return m.rule;
}

// Words measured together must come out as each measures alone, in this font
// on this device: the probe words, each measured alone already, are measured
// together once.
bool WxDCSurface::TogetherMatchesAlone(FontMetrics& m, const std::string& probe) {
    std::vector<std::string_view> words;
    std::vector<int> alone;
    for (size_t i = 0; i < probe.size();) {
        size_t end = probe.find(' ', i);
        if (end == std::string::npos) end = probe.size();
        std::string_view w = std::string_view(probe).substr(i, end - i);
        TextExtentCache::Extent e;
        if (MayMeasureTogether(m, w) && cache_->extents.Find(m.id, w, &e)) {
            words.push_back(w);
            alone.push_back(e.width);
        }
        i = end + 1;
    }
    if (words.size() < 2 || CharWidth(m, (unsigned char)kBatchEnd) <= 0) return false;
    std::vector<int> together(words.size());
    return WidthsTogether(m, words.data(), words.size(), together.data()) && together == alone;
}

namespace {
bool MayJoinOthers(unsigned char c) { return c > ' ' && (c < 0x7f || c >= 0xa0); }
}  // namespace

bool WxDCSurface::MayMeasureTogether(FontMetrics& m, std::string_view word) {
    if (word.empty() || word.size() > kMaxWordTogether) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        unsigned char c = (unsigned char)word[i];
        if (!MayJoinOthers(c)) return false;
        CharWidth(m, c);
        if (m.charTaller[c]) return false;
        // Many Latin fonts join f with some letters after it into one glyph,
        // whose characters the toolkit cannot give widths of their own.
        if (c == 'f' && i + 1 < word.size()) {
            if (!m.fPairsKnown) LearnFPairs(m);
            if (m.fJoins[(unsigned char)word[i + 1]]) return false;
        }
    }
    return true;
}

// Which characters join an f before them: all pairs measured together, and
// a group that does not come out one glyph per character halved until the
// joining pairs stand alone. Few pairs join, so this costs a few dozen calls
// once per font.
void WxDCSurface::LearnFPairs(FontMetrics& m) {
    m.fPairsKnown = true;
    std::vector<std::string> pairs;
    for (int c = 0; c < 256; ++c) {
        // (A character of another height keeps its words apart anyway.)
        if (!MayJoinOthers((unsigned char)c)) {
            m.fJoins[c] = true;
            continue;
        }
        pairs.push_back(std::string("f") + (char)c);
    }
    std::vector<std::string_view> words(pairs.begin(), pairs.end());
    std::vector<int> widths(words.size());
    std::vector<std::pair<size_t, size_t>> todo{{0, words.size()}};
    while (!todo.empty()) {
        auto [from, count] = todo.back();
        todo.pop_back();
        if (count == 0 || WidthsTogether(m, words.data() + from, count, widths.data())) continue;
        if (count == 1) {
            m.fJoins[(unsigned char)words[from][1]] = true;
            continue;
        }
        todo.push_back({from, count / 2});
        todo.push_back({from + count / 2, count - count / 2});
    }
}

bool WxDCSurface::WidthsTogether(FontMetrics& m, const std::string_view* words, size_t count, int* widths) {
    // The words joined by blanks, with one known character after them: the
    // toolkit gives the width up to each character, but per glyph cluster,
    // so a cluster of several characters shows as a repeated last width and
    // the widths cannot be assigned. A blank of another width than the
    // font's shows a join that kerned or rounded differently from the words
    // alone: the group is not trusted either.
    std::string joined;
    std::vector<size_t> ends(count);
    for (size_t k = 0; k < count; ++k) {
        joined.append(words[k].data(), words[k].size());
        ends[k] = joined.size();
        joined += ' ';
    }
    joined += kBatchEnd;
    wxArrayInt upTo;
    dc_->GetPartialTextExtents(Latin1ToWx(joined.data(), (int)joined.size()), upTo);
    ++cache_->toolkitMeasures;
    size_t n = joined.size();
    if (upTo.size() != n || upTo[n - 1] == upTo[n - 2]) return false;
    for (size_t k = 0; k < count; ++k) {
        size_t start = ends[k] - words[k].size();
        if (upTo[ends[k]] - upTo[ends[k] - 1] != m.spaceWidth) return false;
        widths[k] = upTo[ends[k] - 1] - (start ? upTo[start - 1] : 0);
    }
    return true;
}

// Measures the words, and stores what it measured; a group whose glyphs
// did not fall one per character is halved until they do.
void WxDCSurface::MeasureTogether(FontMetrics& m, const std::string_view* words, size_t count) {
    if (count == 0) return;
    if (count == 1) {
        TextExtentCache::Extent e;
        ToolkitTextExtent(words[0].data(), (int)words[0].size(), &e.width, &e.height, &e.descent);
        cache_->extents.Insert(m.id, words[0], e);
        return;
    }
    std::vector<int> widths(count);
    if (!WidthsTogether(m, words, count, widths.data())) {
        MeasureTogether(m, words, count / 2);
        MeasureTogether(m, words + count / 2, count - count / 2);
        return;
    }
    for (size_t k = 0; k < count; ++k)
        cache_->extents.Insert(m.id, words[k], TextExtentCache::Extent{widths[k], m.height, m.descent});
}

bool WxDCSurface::MeasuresWordsTogether() {
    return RuleForCurrentFont() == MeasureRule::Words && metrics_->measuresTogether;
}

size_t WxDCSurface::MeasureAhead(const char* text, size_t length) {
    if (!dc_ || !text || length == 0) return 0;
    if (RuleForCurrentFont() != MeasureRule::Words || !metrics_->measuresTogether) return 0;
    FontMetrics& m = *metrics_;
    std::vector<std::string_view> missing;
    TextExtentCache::Extent e;
    for (size_t i = 0; i < length;) {
        while (i < length && IsSpaceByte(text[i])) ++i;
        size_t start = i;
        while (i < length && !IsSpaceByte(text[i])) ++i;
        std::string_view w(text + start, i - start);
        if (MayMeasureTogether(m, w) && !cache_->extents.Find(m.id, w, &e)) missing.push_back(w);
    }
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());

    for (size_t k = 0; k < missing.size(); k += kWordsTogether)
        MeasureTogether(m, missing.data() + k, std::min(kWordsTogether, missing.size() - k));
    return missing.size();
}

bool WxDCSurface::SumCharacters(FontMetrics& m, const char* text, size_t n, int* width) {
    int w = 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)text[i];
        w += CharWidth(m, c);
        if (m.charTaller[c]) return false;
    }
    *width = w;
    return true;
}

bool WxDCSurface::SumWords(FontMetrics& m, const char* text, size_t n, int* width) {
    TextExtentCache& extents = cache_->extents;
    int w = 0;
    size_t i = 0;
    while (i < n) {
        if (text[i] == ' ') {
            w += m.spaceWidth;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < n && text[end] != ' ') ++end;
        std::string_view word(text + i, end - i);
        TextExtentCache::Extent e;
        if (!extents.Find(m.id, word, &e)) {
            ToolkitTextExtent(word.data(), (int)word.size(), &e.width, &e.height, &e.descent);
            extents.Insert(m.id, word, e);
        }
        if (e.height != m.height || e.descent != m.descent) return false;
        w += e.width;
        i = end;
    }
    *width = w;
    return true;
}

void WxDCSurface::MeasureWhole(FontMetrics& m, const char* text, size_t n, int* width, int* height, int* descent) {
    TextExtentCache::Extent e{0, m.height, m.descent};
    if (n > 0 && !cache_->extents.Find(m.id, std::string_view(text, n), &e)) {
        ToolkitTextExtent(text, (int)n, &e.width, &e.height, &e.descent);
        cache_->extents.Insert(m.id, std::string_view(text, n), e);
    }
    *width = e.width;
    *height = e.height;
    *descent = e.descent;
}

void WxDCSurface::GetTextExtent(const char* text, int length, float* width, float* height, float* descent) {
    size_t n = 0;
    if (text) n = length < 0 ? std::strlen(text) : (size_t)length;
    if (!dc_) {
        if (width) *width = 0;
        if (height) *height = 0;
        if (descent) *descent = 0;
        return;
    }
    MeasureRule rule = RuleForCurrentFont();
    FontMetrics& m = *metrics_;
    // Tabs jump to tab stops and line ends start new lines: no sum holds.
    if (rule != MeasureRule::WholeText && HasBreakingCharacter(text, n)) rule = MeasureRule::WholeText;

    // A character that another font draws can make a text taller than the
    // font: such texts are measured whole.
    int w = 0, h = m.height, d = m.descent;
    bool summed = (rule == MeasureRule::Characters && SumCharacters(m, text, n, &w)) ||
                  (rule == MeasureRule::Words && SumWords(m, text, n, &w));
    if (!summed) MeasureWhole(m, text, n, &w, &h, &d);
    if (width) *width = (float)w;
    if (height) *height = (float)h;
    if (descent) *descent = (float)d;
}

void WxDCSurface::DrawText(const char* text, int length, float x, float y) {
    if (!dc_ || !text) return;
    dc_->DrawText(Latin1ToWx(text, length), Px(x), Px(y));
}

void WxDCSurface::DrawLine(float x1, float y1, float x2, float y2) {
    if (dc_) dc_->DrawLine(Px(x1), Px(y1), Px(x2), Px(y2));
}

void WxDCSurface::DrawRectangle(float x, float y, float width, float height) {
    if (dc_) dc_->DrawRectangle(Px(x), Px(y), Px(width), Px(height));
}

void WxDCSurface::DrawEllipse(float x, float y, float width, float height) {
    if (dc_) dc_->DrawEllipse(Px(x), Px(y), Px(width), Px(height));
}

void WxDCSurface::DrawPolygon(int count, const SurfacePoint* points, float xOffset, float yOffset) {
    if (!dc_ || !points || count < 2) return;
    std::vector<wxPoint> pts;
    pts.reserve((size_t)count);
    for (int i = 0; i < count; ++i) pts.emplace_back(Px(points[i].x + xOffset), Px(points[i].y + yOffset));
    dc_->DrawPolygon(count, pts.data());
}

void WxDCSurface::DrawPoint(float x, float y) {
    if (dc_) dc_->DrawPoint(Px(x), Px(y));
}

void WxDCSurface::Clear() {
    if (!dc_ || IsPrinter()) return;
    // Fill what the device shows, whatever the scroll origin, without
    // disturbing the pen and brush the page code set.
    wxSize size = dc_->GetSize();
    wxCoord x0 = dc_->DeviceToLogicalX(0), y0 = dc_->DeviceToLogicalY(0);
    dc_->SetPen(*wxTRANSPARENT_PEN);
    dc_->SetBrush(*wxTheBrushList->FindOrCreateBrush(ToWx(GetBackground().colour), wxBRUSHSTYLE_SOLID));
    dc_->DrawRectangle(x0, y0, size.x + 1, size.y + 1);
    penValid_ = brushValid_ = false;
    ApplyPen();
    ApplyBrush();
}

void WxDCSurface::SetClippingRect(float x, float y, float width, float height) {
    if (!dc_) return;
    dc_->DestroyClippingRegion();
    dc_->SetClippingRegion(Px(x), Px(y), Px(width) < 0 ? 0 : Px(width), Px(height) < 0 ? 0 : Px(height));
}

void WxDCSurface::ResetClipping() {
    if (dc_) dc_->DestroyClippingRegion();
}

int WxDCSurface::ColourDepth() const {
    int depth = dc_ ? dc_->GetDepth() : 0;
    return depth > 0 ? depth : 24;
}

void WxDCSurface::GetPageSize(int* width, int* height) const {
    wxSize size = dc_ ? dc_->GetSize() : wxSize(0, 0);
    if (width) *width = size.x;
    if (height) *height = size.y;
}

void WxDCSurface::StartPage() {
    if (dc_ && IsPrinter()) dc_->StartPage();
}

void WxDCSurface::EndPage() {
    if (dc_ && IsPrinter()) dc_->EndPage();
}

// ---------------------------------------------------------------- WxDrawSurface

WxDrawSurface::WxDrawSurface(int width, int height)
    : WxDCSurface(nullptr), width_(width < 1 ? 1 : width), height_(height < 1 ? 1 : height), bitmap_(width_, height_) {
    memory_.SelectObject(bitmap_);
    memory_.SetBackground(*wxWHITE_BRUSH);
    memory_.Clear();
    SetDC(&memory_);
}

WxDrawSurface::~WxDrawSurface() {
    dc_ = nullptr;
    memory_.SelectObject(wxNullBitmap);
}

void WxDrawSurface::Resize(int width, int height) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (width == width_ && height == height_) return;
    memory_.SelectObject(wxNullBitmap);
    wxBitmap fresh(width, height);
    {
        wxMemoryDC m(fresh);
        m.SetBackground(*wxTheBrushList->FindOrCreateBrush(ToWx(GetBackground().colour), wxBRUSHSTYLE_SOLID));
        m.Clear();
        m.DrawBitmap(bitmap_, 0, 0);
    }
    bitmap_ = fresh;
    width_ = width;
    height_ = height;
    memory_.SelectObject(bitmap_);
    ApplyAll();
}

void WxDrawSurface::CopyTo(wxDC& target) const { CopyTo(target, 0, 0, width_, height_); }

void WxDrawSurface::CopyTo(wxDC& target, int x, int y, int width, int height) const {
    wxMemoryDC& source = const_cast<wxMemoryDC&>(memory_);
    target.Blit(x, y, width, height, &source, source.DeviceToLogicalX(x), source.DeviceToLogicalY(y));
}

int WxDrawSurface::ColourDepth() const { return wxDisplayDepth(); }

void WxDrawSurface::GetPageSize(int* width, int* height) const {
    if (width) *width = width_;
    if (height) *height = height_;
}

bool WxDrawSurface::ReadPixel(int deviceX, int deviceY, unsigned char* red, unsigned char* green, unsigned char* blue) {
    if (deviceX < 0 || deviceY < 0 || deviceX >= width_ || deviceY >= height_) return false;
    memory_.SelectObject(wxNullBitmap);
    wxImage image = bitmap_.ConvertToImage();
    memory_.SelectObject(bitmap_);
    ApplyAll();
    if (!image.IsOk()) return false;
    if (red) *red = image.GetRed(deviceX, deviceY);
    if (green) *green = image.GetGreen(deviceX, deviceY);
    if (blue) *blue = image.GetBlue(deviceX, deviceY);
    return true;
}
