// Extents of measured texts, keyed by font and the text's exact bytes, for
// every font of one kind of device. The layout asks for the same words over
// and over, and asking the toolkit costs microseconds each time, so a word
// measured once in a font is not measured again while it stays in use.
//
// The cache is bounded: at most maxEntries texts, and at most maxLongBytes
// bytes of texts too long to sit inside an entry. When it is full, a clock
// hand evicts texts that were not asked for since the hand last passed
// them, one at a time: a page with more distinct words than the cache holds
// keeps its frequent words, where emptying the whole cache would measure
// all of them again. Memory grows with what is stored, not with the bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

class TextExtentCache {
public:
    static constexpr size_t kDefaultEntries = size_t(1) << 18;
    static constexpr size_t kDefaultLongBytes = size_t(8) << 20;
    // Longer texts are measured every time; the word buffer of the layout
    // holds 1024 bytes.
    static constexpr size_t kMaxTextLength = 4096;

    explicit TextExtentCache(size_t maxEntries = kDefaultEntries, size_t maxLongBytes = kDefaultLongBytes);
    ~TextExtentCache();
    TextExtentCache(const TextExtentCache&) = delete;
    TextExtentCache& operator=(const TextExtentCache&) = delete;

    // Device pixels; heights and descents up to 32767.
    struct Extent {
        int width = 0, height = 0, descent = 0;
        bool operator==(const Extent&) const = default;
    };

    // Whether text in font is stored; its extent goes to *extent. A hit
    // keeps the text from the next pass of the clock hand.
    bool Find(uint32_t font, std::string_view text, Extent* extent);
    // Stores (or replaces) the extent of text in font, evicting when full.
    // Texts longer than kMaxTextLength are not stored.
    void Insert(uint32_t font, std::string_view text, const Extent& extent);

    size_t Count() const { return count_; }
    size_t MaxEntries() const { return maxEntries_; }
    size_t LongBytes() const { return longBytes_; }
    long Evictions() const { return evictions_; }
    // What the cache holds in memory now, in bytes.
    size_t MemoryBytes() const;

private:
    // Forty bytes an entry; most words sit inside it.
    static constexpr size_t kInline = 20;
    struct Entry {
        uint32_t hash;
        int32_t width;
        int16_t height, descent;
        uint32_t font;
        uint16_t length;
        uint8_t live;
        uint8_t referenced;
        // The text, or (longer than kInline) the pointer to its own copy.
        char bytes[kInline];
        const char* Heap() const {
            const char* p;
            memcpy(&p, bytes, sizeof p);
            return p;
        }
        const char* Text() const { return length > kInline ? Heap() : bytes; }
    };
    // The index holds the hash beside the entry number, so that probing
    // touches the entries only for a likely match.
    struct Slot {
        uint32_t hash;
        uint32_t entry;  // entry number + 1; 0: the slot is free
    };

    static uint32_t Hash(uint32_t font, std::string_view text);
    size_t FindSlot(uint32_t hash, uint32_t font, std::string_view text) const;  // index size when absent
    void GrowIndex();
    void Place(uint32_t hash, uint32_t entry);
    void Evict(uint32_t entry);
    void RemoveFromIndex(size_t slot);
    void FreeText(Entry& e);
    // The next entry the clock hand finds unreferenced (clearing the marks
    // it passes); with longOnly, only entries that hold their text apart.
    uint32_t NextVictim(bool longOnly);

    // Entries sit in blocks that never move: growing copies nothing and
    // holds no second array while it grows, and at most one block is
    // partly used.
    static constexpr size_t kBlockShift = 12;
    static constexpr size_t kBlockEntries = size_t(1) << kBlockShift;
    Entry& At(size_t n) { return blocks_[n >> kBlockShift][n & (kBlockEntries - 1)]; }
    const Entry& At(size_t n) const { return blocks_[n >> kBlockShift][n & (kBlockEntries - 1)]; }
    uint32_t NewEntry();

    size_t maxEntries_, maxLongBytes_;
    std::vector<std::unique_ptr<Entry[]>> blocks_;
    size_t entryCount_ = 0;  // entries made, live or free
    std::vector<uint32_t> free_;
    std::vector<Slot> index_;
    size_t mask_ = 0;
    size_t count_ = 0;
    size_t longCount_ = 0;
    size_t longBytes_ = 0;
    size_t hand_ = 0;
    long evictions_ = 0;
};
