/*
 * Checks a string hash against fixed values and then the chained table built on it, which maps
 * string handles to untyped pointers. Keys are compared by text, except that a null handle and an
 * empty text are different keys. The table keeps the pointers without owning the objects, so the
 * tests pass addresses of local ints and can still read them after a clear. Small and zero bucket
 * counts force keys to share chains.
 */
#include "base/StringHashTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HashString, KnownValues) {
    // Each step multiplies by 16 and adds the byte: abc gives 97, then 97 * 16 + 98 = 1650, then
    // 1650 * 16 + 99 = 26499.
    struct Case { const char* text; unsigned want; } cases[] = {
        {"", 0}, {"a", 97}, {"abc", 26499}, {nullptr, 0},
        // The top nibble folds back in once the text is long enough.
        {"abcdefgh", 0x089ABAA8u},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, HashString(c.text)) << (c.text ? c.text : "null");
    for (const char* t : {"http://host/a/very/long/path/name.html", "zzzzzzzzzzzzzzzzzzzz"})
        EXPECT_LT(HashString(t), 1u << 28);
}

TEST(HashString, BytesAbove127AreUnsigned) {
    EXPECT_EQ(0xE9u, HashString("\xE9"));
    // With signed characters 0xFF would count as -1 and give 0x60F instead of 0x70F.
    EXPECT_EQ((0x61u << 4) + 0xFFu, HashString("a\xFF"));
}

TEST(StringHashTable, InsertTwiceReplacesValue) {
    StringHashTable t(97);
    int a = 1, b = 2;
    EXPECT_EQ(1, t.Insert("http://h/x", &a));
    EXPECT_EQ(0, t.Insert("http://h/x", &b));
    EXPECT_EQ(1, t.entryCount);
    void* v = nullptr;
    EXPECT_EQ(1, t.Find("http://h/x", v));
    EXPECT_EQ(&b, v);
}

TEST(StringHashTable, EqualTextSeparateRepresentationsAreOneKey) {
    StringHashTable t(7);
    int a = 1;
    RefString k1("key"), k2(std::string("key").c_str());
    ASSERT_NE(k1.Rep(), k2.Rep());
    t.Insert(k1, &a);
    EXPECT_EQ(1, t.Contains(k2));
    EXPECT_EQ(0, t.Contains(RefString("kex")));
}

TEST(StringHashTable, NullKeyIsNotTheEmptyKey) {
    StringHashTable t(5);
    int a = 1, b = 2;
    // Both keys have the text hash 0 and so meet in one bucket; the comparison of the handles has
    // to keep them apart.
    EXPECT_EQ(1, t.Insert(RefString(), &a));
    EXPECT_EQ(1, t.Insert(RefString(""), &b));
    void* v;
    ASSERT_EQ(1, t.Find(RefString(), v));
    EXPECT_EQ(&a, v);
    ASSERT_EQ(1, t.Find(RefString(""), v));
    EXPECT_EQ(&b, v);
}

TEST(StringHashTable, RemoveAndClear) {
    // Ten keys in three buckets must collide. k1, k4 and k7 hash to 1761, 1764 and 1767, multiples
    // of 3, so the removals below unlink entries from a shared chain.
    StringHashTable t(3);
    int vals[10];
    for (int i = 0; i < 10; ++i) {
        vals[i] = i;
        t.Insert(RefString("k") + static_cast<char>('0' + i), &vals[i]);
    }
    EXPECT_EQ(10, t.Count());
    void* v = nullptr;
    EXPECT_EQ(1, t.Remove("k4", v));
    EXPECT_EQ(&vals[4], v);
    EXPECT_EQ(0, t.Remove("k4", v));
    EXPECT_EQ(1, t.Remove("k7"));
    EXPECT_EQ(8, t.Count());
    EXPECT_EQ(0, t.Contains("k7"));
    EXPECT_EQ(1, t.Contains("k8"));
    t.Clear();
    EXPECT_EQ(0, t.entryCount);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(0, t.Find(RefString("k") + static_cast<char>('0' + i), v));
        EXPECT_EQ(i, vals[i]);
    }
    EXPECT_EQ(0, t.Remove("k1"));
}

TEST(StringHashTable, CollectValuesInBucketOrder) {
    StringHashTable t(97);
    PointerList empty;
    t.CollectValues(empty);
    EXPECT_EQ(0, empty.Count());
    // "a" hashes to 97 (bucket 0), "b" to 98 (bucket 1); "a" and its
    // bucket-mate arrive front first.
    int a = 1, b = 2, c = 3;
    t.Insert("b", &b);
    t.Insert("a", &a);
    RefString mate;
    // Looks for a two-letter key in the bucket of "a". It finds fr: 102 * 16 + 114 = 1746 = 18 *
    // 97. The break leaves the inner loop, and the null test in the outer condition ends the
    // search.
    for (char ch = 'c'; ch <= 'z' && mate.IsNull(); ++ch)
        for (char ch2 = 'a'; ch2 <= 'z'; ++ch2) {
            char k[3] = {ch, ch2, 0};
            if (HashString(k) % 97 == 0) {
                mate = k;
                break;
            }
        }
    ASSERT_FALSE(mate.IsNull());
    t.Insert(mate, &c);
    PointerList out;
    int marker = 0;
    out.Append(&marker);
    t.CollectValues(out);
    ASSERT_EQ(4, out.Count());
    void* v;
    // The first pop takes off the marker, which shows that the values were appended behind what
    // the list already held.
    out.PopFront(v);
    out.PopFront(v);
    EXPECT_EQ(&c, v);
    out.PopFront(v);
    EXPECT_EQ(&a, v);
    out.PopFront(v);
    EXPECT_EQ(&b, v);
}

TEST(StringHashTable, ZeroBucketsStillWorks) {
    StringHashTable t(0);
    // Reducing a hash modulo 0 is undefined, so the table must raise the count to at least one.
    EXPECT_GE(t.bucketCount, 1);
    int a = 1;
    EXPECT_EQ(1, t.Insert("x", &a));
    EXPECT_EQ(1, t.Contains("x"));
    EXPECT_EQ(1, t.Remove("x"));
}

TEST(StringHashTable, KeyWithHighBytes) {
    StringHashTable t(97);
    int a = 1;
    t.Insert("caf\xE9", &a);
    void* v;
    EXPECT_EQ(1, t.Find("caf\xE9", v));
    EXPECT_EQ(0, t.Find("caf\xC9", v));
}

}  // namespace
