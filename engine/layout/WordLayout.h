// Measuring for the word layout. The wrap test asks for the width of the
// collected words at every blank; asking the toolkit for the whole text each
// time makes a paragraph cost the square of its length. The measurer keeps
// the widths of the pieces already seen, per font, so a wrap test adds one
// cached piece and asks the toolkit about the whole text only when the sum
// lies too close to the margin to decide the test the same way.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/DrawSurface.h"

struct TextExtent {
    float width = 0, height = 0;
};

class WordMeasurer {
public:
    // Width and height of text in dc's current font, from the cache when the
    // same text was measured in the same font before.
    TextExtent Piece(DrawSurface* dc, const char* text, int length);
    // Straight to the toolkit.
    static TextExtent Exact(DrawSurface* dc, const char* text, int length);

    // How far a sum of piece widths may lie from the toolkit's width of the
    // joined text (rounding to whole pixels and kerning at the joins).
    static float Slack(int pieces) { return pieces <= 1 ? 0.0f : 1.0f + (float)(pieces - 1); }

    long Hits() const { return hits_; }
    long Misses() const { return misses_; }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    };
    using Table = std::unordered_map<std::string, TextExtent, Hash, Equal>;
    struct FontTable {
        FontSpec font;
        Table table;
    };
    static constexpr size_t kMaxEntries = 1 << 16;
    static constexpr int kMaxPieceLength = 64;
    std::vector<std::unique_ptr<FontTable>> fonts_;
    FontTable* current_ = nullptr;
    long hits_ = 0, misses_ = 0;
};
