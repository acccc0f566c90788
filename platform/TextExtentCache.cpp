/*
 * Keeps text extents in numbered entries and finds them through a separate open-addressed table of
 * hashes and entry numbers. Insert updates a stored text in place or else takes an entry, evicting
 * by the clock hand when a bound is reached; Find marks its hit so that the hand spares it once.
 * Numbers freed by eviction are reused before a new entry is made. The table stays at most half
 * full, so every probe ends at a free slot.
 */
#include "platform/TextExtentCache.h"

#include <cstring>

// An entry number plus one must fit a 32-bit slot, hence the upper limit; with a minimum of one, a
// full cache has something to evict.
TextExtentCache::TextExtentCache(size_t maxEntries, size_t maxLongBytes)
    : maxEntries_(maxEntries < 1 ? 1 : (maxEntries > 0x7fffffff ? 0x7fffffff : maxEntries)),
      maxLongBytes_(maxLongBytes) {}

TextExtentCache::~TextExtentCache() {
    // An evicted entry keeps its old length and pointer, so without the live test its text would
    // be freed twice.
    for (size_t n = 0; n < entryCount_; ++n)
        if (At(n).live) FreeText(At(n));
}

uint32_t TextExtentCache::Hash(uint32_t font, std::string_view text) {
    const uint64_t m = 0xff51afd7ed558ccdull;
    // The length is mixed in because the tail below is padded with zeros: texts that differ only
    // in trailing zero bytes still start from different values.
    uint64_t h = (font + 1) * 0x9e3779b97f4a7c15ull ^ text.size();
    const char* p = text.data();
    size_t n = text.size();
    while (n >= 8) {
        uint64_t k;
        memcpy(&k, p, 8);
        h = (h ^ k) * m;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    if (n) {
        uint64_t k = 0;
        memcpy(&k, p, n);
        h = (h ^ k) * m;
        h ^= h >> 32;
    }
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    return (uint32_t)h;
}

size_t TextExtentCache::FindSlot(uint32_t hash, uint32_t font, std::string_view text) const {
    if (index_.empty()) return 0;
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
        const Slot& s = index_[i];
        if (!s.entry) return index_.size();
        if (s.hash != hash) continue;
        const Entry& e = At(s.entry - 1);
        if (e.font == font && e.length == text.size() && memcmp(e.Text(), text.data(), text.size()) == 0) return i;
    }
}

namespace {
int16_t Short(int v) { return (int16_t)(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }
}  // namespace

bool TextExtentCache::Find(uint32_t font, std::string_view text, Extent* extent) {
    if (count_ == 0 || text.size() > kMaxTextLength) return false;
    size_t slot = FindSlot(Hash(font, text), font, text);
    if (slot == index_.size()) return false;
    Entry& e = At(index_[slot].entry - 1);
    e.referenced = 1;
    *extent = Extent{e.width, e.height, e.descent};
    return true;
}

void TextExtentCache::Insert(uint32_t font, std::string_view text, const Extent& extent) {
    if (text.size() > kMaxTextLength) return;
    uint32_t hash = Hash(font, text);
    size_t slot = FindSlot(hash, font, text);
    if (slot < index_.size()) {
        Entry& e = At(index_[slot].entry - 1);
        e.width = extent.width;
        e.height = Short(extent.height);
        e.descent = Short(extent.descent);
        return;
    }
    bool isLong = text.size() > kInline;
    if (isLong) {
        // A text larger than the whole budget is refused first. After that the loop must end:
        // while it runs, longBytes_ is above zero, so a long entry is left to evict.
        if (text.size() > maxLongBytes_) return;
        while (longBytes_ + text.size() > maxLongBytes_) Evict(NextVictim(true));
    }
    uint32_t n;
    if (!free_.empty()) {
        n = free_.back();
        free_.pop_back();
    } else if (entryCount_ < maxEntries_) {
        n = NewEntry();
    } else {
        n = NextVictim(false);
        Evict(n);
        // Evict has just put n on the list, which was empty, so this takes the same number back.
        free_.pop_back();
    }
    Entry& e = At(n);
    e.hash = hash;
    e.width = extent.width;
    e.height = Short(extent.height);
    e.descent = Short(extent.descent);
    e.font = font;
    e.length = (uint16_t)text.size();
    e.live = 1;
    e.referenced = 0;
    if (isLong) {
        char* copy = new char[text.size()];
        memcpy(copy, text.data(), text.size());
        memcpy(e.bytes, &copy, sizeof copy);
        longBytes_ += text.size();
        ++longCount_;
    } else {
        memcpy(e.bytes, text.data(), text.size());
    }
    ++count_;
    // The new entry is counted but not yet placed. With 1024 slots the 513th text gives 1026 >
    // 1024 and doubles the table before Place probes it; the first text creates the table.
    if (count_ * 2 > index_.size()) GrowIndex();
    Place(hash, n);
}

uint32_t TextExtentCache::NewEntry() {
    if (entryCount_ == blocks_.size() * kBlockEntries) blocks_.push_back(std::make_unique<Entry[]>(kBlockEntries));
    return (uint32_t)entryCount_++;
}

void TextExtentCache::Place(uint32_t hash, uint32_t entry) {
    size_t i = hash & mask_;
    while (index_[i].entry) i = (i + 1) & mask_;
    index_[i] = Slot{hash, entry + 1};
}

void TextExtentCache::GrowIndex() {
    std::vector<Slot> old;
    old.swap(index_);
    size_t size = old.empty() ? 1024 : old.size() * 2;
    index_.assign(size, Slot{0, 0});
    mask_ = size - 1;
    for (const Slot& s : old)
        if (s.entry) Place(s.hash, s.entry - 1);
}

void TextExtentCache::RemoveFromIndex(size_t slot) {
    // Linear probing: later slots of the same run move back into the gap so
    // that every probe still finds its text.
    size_t i = slot;
    index_[i].entry = 0;
    for (size_t j = (i + 1) & mask_; index_[j].entry; j = (j + 1) & mask_) {
        size_t home = index_[j].hash & mask_;
        // An entry stays only if its home lies after the gap, up to j. With the gap at 5 and j at
        // 7, home 6 stays but home 4 moves, as its probe would stop at the gap. The second case
        // handles runs that wrap past the table's end.
        bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (stays) continue;
        index_[i] = index_[j];
        index_[j].entry = 0;
        i = j;
    }
}

void TextExtentCache::FreeText(Entry& e) {
    if (e.length > kInline) {
        delete[] e.Heap();
        longBytes_ -= e.length;
        --longCount_;
    }
}

void TextExtentCache::Evict(uint32_t entry) {
    Entry& e = At(entry);
    size_t i = e.hash & mask_;
    while (index_[i].entry != entry + 1) i = (i + 1) & mask_;
    RemoveFromIndex(i);
    FreeText(e);
    e.live = 0;
    e.referenced = 0;
    free_.push_back(entry);
    --count_;
    ++evictions_;
}

// At least one live entry must qualify, or the loop never ends. A longOnly pass leaves the marks
// of short texts alone.
uint32_t TextExtentCache::NextVictim(bool longOnly) {
    // Two turns of the hand clear every mark, so a candidate is found.
    size_t n = entryCount_;
    for (;;) {
        size_t at = hand_;
        hand_ = hand_ + 1 == n ? 0 : hand_ + 1;
        Entry& e = At(at);
        if (!e.live || (longOnly && e.length <= kInline)) continue;
        if (e.referenced) {
            e.referenced = 0;
            continue;
        }
        return (uint32_t)at;
    }
}

size_t TextExtentCache::MemoryBytes() const {
    return blocks_.size() * kBlockEntries * sizeof(Entry) + blocks_.capacity() * sizeof(blocks_[0]) +
           index_.capacity() * sizeof(Slot) +
           free_.capacity() * sizeof(uint32_t) + longBytes_;
}
