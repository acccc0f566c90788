#include "platform/TextExtentCache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

std::string Word(int i) { return "w" + std::to_string(i); }

// The stored width, or -1.
int Width(TextExtentCache& c, uint32_t font, const std::string& text) {
    TextExtentCache::Extent e;
    return c.Find(font, text, &e) ? e.width : -1;
}

void Put(TextExtentCache& c, uint32_t font, const std::string& text, int width) {
    c.Insert(font, text, TextExtentCache::Extent{width, 15, 3});
}

}  // namespace

TEST(TextExtentCache, KeyIsTheFontAndTheExactText) {
    TextExtentCache c;
    const std::string longText(300, 'x');
    Put(c, 1, "word", 31);
    Put(c, 2, "word", 40);
    Put(c, 1, "longer than twenty-one bytes", 120);
    Put(c, 1, longText, 1800);
    Put(c, 1, "", 0);
    struct {
        uint32_t font;
        std::string text;
        int width;
    } cases[] = {
        {1, "word", 31},
        {2, "word", 40},
        {3, "word", -1},
        {1, "wor", -1},
        {1, "word ", -1},
        {1, "Word", -1},
        {1, "longer than twenty-one bytes", 120},
        {1, "longer than twenty-one byte", -1},
        {2, "longer than twenty-one bytes", -1},
        {1, longText, 1800},
        {1, std::string(299, 'x'), -1},
        {1, "", 0},
        {2, "", -1},
    };
    for (auto& k : cases) EXPECT_EQ(Width(c, k.font, k.text), k.width) << k.font << " \"" << k.text << '"';
    c.Insert(1, "word", TextExtentCache::Extent{33, 17, 4});  // replaces
    TextExtentCache::Extent e;
    ASSERT_TRUE(c.Find(1, "word", &e));
    EXPECT_EQ(e, (TextExtentCache::Extent{33, 17, 4}));
    EXPECT_EQ(c.Count(), 5u);
    EXPECT_EQ(c.LongBytes(), 328u);
}

TEST(TextExtentCache, TextsLongerThanTheBoundAreNotStored) {
    TextExtentCache c;
    std::string huge(TextExtentCache::kMaxTextLength + 1, 'a');
    Put(c, 1, huge, 5);
    EXPECT_EQ(Width(c, 1, huge), -1);
    EXPECT_EQ(c.Count(), 0u);
}

// A full cache gives up one text per new one, never everything it holds.
TEST(TextExtentCache, FullCacheEvictsOneTextPerNewText) {
    TextExtentCache c(64);
    for (int i = 0; i < 64; ++i) Put(c, 7, Word(i), i);
    EXPECT_EQ(c.Evictions(), 0);
    for (int i = 64; i < 1000; ++i) {
        Put(c, 7, Word(i), i);
        ASSERT_EQ(c.Count(), 64u);
        ASSERT_EQ(c.Evictions(), i - 63);
        ASSERT_EQ(Width(c, 7, Word(i)), i);  // the newest text is kept
    }
    int found = 0;
    for (int i = 0; i < 1000; ++i) found += Width(c, 7, Word(i)) >= 0;
    EXPECT_EQ(found, 64);
}

// Words in use survive a long stream of words seen once: the frequent words
// of a page stay measured however large its vocabulary.
TEST(TextExtentCache, WordsInUseSurviveAStreamOfNewWords) {
    TextExtentCache c(1000);
    const int frequent = 300;
    for (int i = 0; i < frequent; ++i) Put(c, 1, "common" + std::to_string(i), i);
    for (int n = 0; n < 20000; ++n) {
        Put(c, 1, Word(n), n);
        // Each frequent word comes again now and then, as in running text.
        int k = n % frequent;
        ASSERT_EQ(Width(c, 1, "common" + std::to_string(k)), k) << "after " << n << " new words";
    }
    EXPECT_GT(c.Evictions(), 18000);
}

TEST(TextExtentCache, LongTextsAreBoundedByTheirBytes) {
    TextExtentCache c(1000, 100);
    for (int i = 0; i < 100; ++i) Put(c, 1, Word(i), i);  // short texts
    for (int i = 0; i < 20; ++i) {
        Put(c, 1, std::string(40, (char)('a' + i)), 1000 + i);
        ASSERT_LE(c.LongBytes(), 100u);
    }
    EXPECT_EQ(Width(c, 1, std::string(40, 't')), 1019);
    // Making room for long texts took no short one.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Width(c, 1, Word(i)), i);
    Put(c, 1, std::string(101, 'z'), 1);  // larger than the whole budget
    EXPECT_EQ(Width(c, 1, std::string(101, 'z')), -1);
}

// Against a plain map: under insertions, replacements and evictions across
// fonts, whatever the cache answers is the width last stored for that key.
TEST(TextExtentCache, AnswersMatchTheLastStoredWidth) {
    TextExtentCache c(97, 2000);
    std::map<std::pair<uint32_t, std::string>, int> stored;
    unsigned state = 12345;
    auto next = [&] { return (state = state * 1103515245u + 12345u) >> 8; };
    for (int step = 0; step < 200000; ++step) {
        uint32_t font = next() % 3;
        unsigned r = next();
        std::string text = Word((int)(r % 400));
        if (r % 7 == 0) text += std::string(20 + r % 30, 'q');  // a long one now and then
        if (next() % 2) {
            int width = (int)(next() % 5000);
            Put(c, font, text, width);
            stored[{font, text}] = width;
        } else {
            int got = Width(c, font, text);
            if (got >= 0) {
                auto it = stored.find({font, text});
                ASSERT_NE(it, stored.end());
                ASSERT_EQ(got, it->second) << step;
            }
        }
        ASSERT_LE(c.Count(), 97u);
        ASSERT_LE(c.LongBytes(), 2000u);
    }
    EXPECT_GT(c.Evictions(), 0);
}

// A cache of many thousands of texts (the vocabulary of a long page) answers
// every text it holds, and its clock reaches every one of them.
TEST(TextExtentCache, ALargeVocabularyIsHeldAndEvictedThroughout) {
    const int bound = 10000;
    TextExtentCache c(bound);
    for (int i = 0; i < bound; ++i) Put(c, 2, Word(i), i);
    for (int i = 0; i < bound; ++i) ASSERT_EQ(Width(c, 2, Word(i)), i);
    // Every text was asked for once: the next pass of the clock keeps none
    // of the first ones, and the newest ones stay.
    for (int i = bound; i < 3 * bound; ++i) {
        Put(c, 2, Word(i), i);
        ASSERT_EQ(Width(c, 2, Word(i)), i);
    }
    EXPECT_EQ(c.Count(), (size_t)bound);
    int old = 0;
    for (int i = 0; i < bound; ++i) old += Width(c, 2, Word(i)) >= 0;
    EXPECT_EQ(old, 0);
    for (int i = 2 * bound; i < 3 * bound; i += 97) EXPECT_EQ(Width(c, 2, Word(i)), i);
}
