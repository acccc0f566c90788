/*
 * Pins down a string handle whose copies share one reference-counted representation until one of
 * them is changed. A handle may also hold no representation at all; it reads as empty text yet
 * stays distinct from a handle holding an empty text. The tests look at the representation pointer
 * and its count to see when sharing begins and ends, and at the text to see that the other holders
 * are unaffected. Null arguments, embedded 0 bytes, bytes above 127 and arguments that point into
 * the string itself are covered, as are stream output and word-wise input.
 */
#include "base/RefString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// Takes the length from the handle, so bytes behind an embedded 0 are compared too, which the C
// string checks would miss.
std::string Bytes(const RefString& s) { return std::string(s.Text(), s.Length()); }

TEST(RefString, NullHandleReadsAsEmpty) {
    RefString s;
    EXPECT_EQ(0, s.Length());
    EXPECT_STREQ("", s.Text());
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(nullptr, s.Rep());
    RefString fromNull(static_cast<const char*>(nullptr));
    EXPECT_STREQ("", fromNull.Text());
    EXPECT_TRUE(fromNull.IsEmpty());
}

TEST(RefString, NullAndEmptyRepresentationCompareUnequal) {
    RefString null;
    RefString empty("");
    EXPECT_STREQ(null.Text(), empty.Text());
    EXPECT_FALSE(null == empty);
    EXPECT_TRUE(null != empty);
    EXPECT_TRUE(RefString() == RefString());
    // Against a C string only the text counts.
    EXPECT_TRUE(null == "");
    EXPECT_TRUE(empty == "");
}

TEST(RefString, NullHandleStaysNullThroughCopyingOperations) {
    RefString n;
    EXPECT_TRUE(n.Unquoted().IsNull());
    EXPECT_TRUE(n.EscapeBlanks().IsNull());
    EXPECT_TRUE(n.UnescapeBlanks().IsNull());
    EXPECT_TRUE(n.Replace('a', 'b').IsNull());
    EXPECT_TRUE(n.Replace("a", "b").IsNull());
    EXPECT_TRUE(n.StripTrailing('/').IsNull());
    EXPECT_TRUE(n.MakeUpper().IsNull());
    // Some of the calls above change the handle in place, so this checks that n itself did not
    // gain a representation on the way.
    EXPECT_TRUE(n == RefString());
}

TEST(RefString, CharacterZeroHasLengthOne) {
    RefString s('\0');
    EXPECT_EQ(1, s.Length());
    // The character itself sits at index 0, and the terminator must still follow it at index 1.
    EXPECT_EQ(0, s.Text()[1]);
}

TEST(RefString, CopiesShareAndChangesDoNot) {
    RefString a("abc");
    RefString b = a;
    EXPECT_EQ(a.Rep(), b.Rep());
    EXPECT_EQ(2, a.Rep()->refCount);
    b += "d";
    EXPECT_NE(a.Rep(), b.Rep());
    EXPECT_EQ(1, a.Rep()->refCount);
    EXPECT_STREQ("abc", a.Text());
    EXPECT_STREQ("abcd", b.Text());
    RefString c = a;
    c.MakeUpper();
    EXPECT_STREQ("abc", a.Text());
    EXPECT_STREQ("ABC", c.Text());
    RefString& alias = a;
    // The count is 1 at this point. An assignment that released the old representation before
    // taking the new one would free the text it is about to keep.
    a = alias;
    EXPECT_STREQ("abc", a.Text());
    EXPECT_EQ(1, a.Rep()->refCount);
}

TEST(RefString, AppendToItselfDoubles) {
    RefString s("ab");
    s += s;
    EXPECT_STREQ("abab", s.Text());
    RefString t("xy");
    // The argument points into the string's own buffer, so the old text must stay alive until it
    // has been copied into the longer one.
    t += t.Text();
    EXPECT_STREQ("xyxy", t.Text());
    RefString n;
    n += RefString("q");
    EXPECT_STREQ("q", n.Text());
    n += static_cast<const char*>(nullptr);
    EXPECT_STREQ("q", n.Text());
    n += 'r';
    EXPECT_STREQ("qr", n.Text());
}

TEST(RefString, Concatenation) {
    RefString s("mid");
    EXPECT_STREQ("mid!", (s + '!').Text());
    EXPECT_STREQ("mid-end", (s + "-end").Text());
    EXPECT_STREQ("midmid", (s + s).Text());
    EXPECT_STREQ("<mid", ('<' + s).Text());
    EXPECT_STREQ("pre-mid", ("pre-" + s).Text());
    EXPECT_STREQ("mid", s.Text());
}

TEST(RefString, LengthLimitedConstructorStopsAtTheCStringEnd) {
    // The source is a three-byte array with no room beyond: reading past it
    // would be caught by the sanitizers.
    char* exact = new char[3]{'a', 'b', 0};
    RefString s(exact, 1000);
    EXPECT_EQ(2, s.Length());
    EXPECT_STREQ("ab", s.Text());
    delete[] exact;
    EXPECT_STREQ("hel", RefString("hello", 3).Text());
    EXPECT_STREQ("", RefString(nullptr, 5).Text());
}

TEST(RefString, Substring) {
    // A start at or past the end gives an empty text, and a count that is too large is cut to what
    // remains. The count of -1 becomes the largest unsigned value; adding the start 2 to it would
    // wrap round to 1, so the limit cannot be tested by a plain sum.
    struct Case { const char* src; unsigned start, count; const char* want; } cases[] = {
        {"hello", 1, 3, "ell"},
        {"hello", 9, 2, ""},
        {"hello", 5, 1, ""},
        {"hello", 3, 100, "lo"},
        {"hello", 2, static_cast<unsigned>(-1), "llo"},
        {"", 0, 4, ""},
    };
    for (const Case& c : cases) {
        RefString src(c.src);
        EXPECT_STREQ(c.want, RefString(src, c.start, c.count).Text()) << c.src << " " << c.start;
    }
    EXPECT_STREQ("", RefString(RefString(), 0, 3).Text());
}

TEST(RefString, AssignmentForms) {
    RefString s("x");
    s = 'y';
    EXPECT_STREQ("y", s.Text());
    s = "zz";
    EXPECT_STREQ("zz", s.Text());
    s = static_cast<const char*>(nullptr);
    EXPECT_STREQ("", s.Text());
    // Assigning a null C string yields a representation with empty text, not a null handle. The
    // difference matters because the two compare unequal.
    EXPECT_NE(nullptr, s.Rep());
}

TEST(RefString, PadAndStripTrailing) {
    RefString s("ab");
    // The address is kept to show that padding to a width already reached does not build a new
    // representation.
    const RefStringRep* before = s.Rep();
    s.Pad(2, '.');
    EXPECT_EQ(before, s.Rep());  // long enough: untouched
    s.Pad(5, '.');
    EXPECT_STREQ("ab...", s.Text());
    RefString n;
    n.Pad(3, '*');
    EXPECT_STREQ("***", n.Text());

    struct Case { const char* src; char c; const char* want; } cases[] = {
        {"path///", '/', "path"}, {"////", '/', ""}, {"abc", '/', "abc"}, {"", '/', ""},
        {"a/b/", '/', "a/b"},
    };
    for (const Case& c : cases) {
        RefString t(c.src);
        // Holds a second reference, so the old representation stays alive and its address cannot
        // be reused by the new one. That makes the comparison of addresses below meaningful.
        RefString keep = t;
        t.StripTrailing(c.c);
        EXPECT_STREQ(c.want, t.Text()) << c.src;
        EXPECT_NE(keep.Rep(), t.Rep());  // always rebuilt
        EXPECT_STREQ(c.src, keep.Text());
    }
}

TEST(RefString, CaseConversionTakesBytesAbove127) {
    // Sets the character class rules for the whole process, since the expected bytes hold for this
    // locale and another could map 0xE9 and 0xC9 onto each other.
    std::setlocale(LC_CTYPE, "C");
    RefString s("Mixed\xE9\xC9 Case");
    s.MakeUpper();
    // In the C locale bytes above 127 are left alone. (Whether they reach
    // toupper as unsigned values no test here can tell: glibc answers
    // negative values as their unsigned bytes.)
    EXPECT_EQ(std::string("MIXED\xE9\xC9 CASE"), Bytes(s));
    s.MakeLower();
    EXPECT_EQ(std::string("mixed\xE9\xC9 case"), Bytes(s));
    RefString e;
    e.MakeUpper();
    EXPECT_TRUE(e.IsEmpty());
    // Stops at the first 0 byte.
    RefString z(RefString("ab") + '\0' + "cd");
    z.MakeUpper();
    EXPECT_EQ(std::string("AB\0cd", 5), Bytes(z));
}

TEST(RefString, Unquoted) {
    RefString plain("abc");
    RefString u = plain.Unquoted();
    // Without a leading quote there is nothing to remove, and the result shares the
    // representation.
    EXPECT_EQ(plain.Rep(), u.Rep());
    // A leading quote decides alone: the last character goes with it, whatever it is. So 'abc
    // loses its c, and a lone quote becomes empty rather than a negative length.
    struct Case { const char* src; const char* want; } cases[] = {
        {"'abc", "ab"}, {"\"", ""}, {"'", ""}, {"\"x y\"", "x y"}, {"''", ""}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.want, RefString(c.src).Unquoted().Text()) << c.src;
    EXPECT_STREQ("", RefString().Unquoted().Text());
}

TEST(RefString, EscapeAndUnescapeBlanks) {
    RefString s(std::string("\x61\x20\x62\x0D\x0A").c_str());
    RefString e = s.EscapeBlanks();
    // Each blank becomes 0x10 followed by the byte with its top bit set: 0x20 gives 0xA0, 0x0D
    // gives 0x8D and 0x0A gives 0x8A. Five bytes grow to eight.
    EXPECT_EQ(std::string("\x61\x10\xA0\x62\x10\x8D\x10\x8A"), Bytes(e));
    EXPECT_EQ(Bytes(s), Bytes(e.UnescapeBlanks()));
    // 0x10 itself is not escaped, so such a text does not come back unchanged.
    RefString odd("a\x10" "b");
    EXPECT_NE(Bytes(odd), Bytes(odd.EscapeBlanks().UnescapeBlanks()));
    // A trailing 0x10 becomes 0x80.
    EXPECT_EQ(std::string("x\x80"), Bytes(RefString("x\x10").UnescapeBlanks()));
    // The length, not the first 0 byte, bounds these two.
    RefString withZero = RefString("a") + '\0' + " b";
    // The literal is split before b because a hex escape takes in every hex digit that follows.
    // The explicit 5 is needed for the embedded 0.
    EXPECT_EQ(std::string("a\0\x10\xA0" "b", 5), Bytes(withZero.EscapeBlanks()));
}

TEST(RefString, Replace) {
    EXPECT_STREQ("a/b/c", RefString("a\\b\\c").Replace('\\', '/').Text());
    // The search goes from left to right and resumes behind each match: in aaa the first two
    // letters become b and the last one is left over. An empty or null search text, or a null
    // replacement, changes nothing, whereas an empty replacement deletes the matches.
    struct Case { const char* src; const char* from; const char* to; const char* want; } cases[] = {
        {"aaa", "aa", "b", "ba"},
        {"a&b&c", "&", "&amp;", "a&amp;b&amp;c"},
        {"abc", "", "x", "abc"},
        {"abc", nullptr, "x", "abc"},
        {"abc", "b", nullptr, "abc"},
        {"abcab", "ab", "", "c"},
        {"ab", "abc", "x", "ab"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.want, RefString(c.src).Replace(c.from, c.to).Text()) << c.src;
}

TEST(RefString, Find) {
    RefString s("abcabc");
    // Results are positions from the beginning of the string, not from the start offset: bc
    // searched from 2 is found at 4. An empty or null search text is not found anywhere, and a
    // start at or past the length gives -1.
    struct Case { const char* what; unsigned start; int want; } cases[] = {
        {"bc", 0, 1}, {"bc", 2, 4}, {"bc", 5, -1}, {"", 0, -1}, {nullptr, 0, -1},
        {"a", 6, -1}, {"a", 100, -1}, {"abcabcd", 0, -1}, {"c", 5, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, s.Find(c.what, c.start)) << (c.what ? c.what : "null");
    EXPECT_EQ(-1, RefString().Find("a", 0));
}

TEST(RefString, FindWithCountStaysInsideBothTexts) {
    RefString s("abcabx");
    // Two characters count, so the zz is not looked at and ab matches at 0.
    EXPECT_EQ(0, s.Find("abzz", 0, 2));
    EXPECT_EQ(3, s.Find("abx", 1, 3));
    EXPECT_EQ(-1, s.Find("ab", 0, 0));
    // A count beyond the search text compares only the search text.
    char* shortText = new char[3]{'b', 'x', 0};
    EXPECT_EQ(4, s.Find(shortText, 0, 1000));
    delete[] shortText;
    // A match may not run past the end of the string.
    EXPECT_EQ(-1, s.Find("xyz", 5, 3));
    EXPECT_EQ(5, s.Find("xyz", 5, 1));
}

TEST(RefString, StreamOutput) {
    std::ostringstream out;
    out << RefString("one") << '|' << RefString() << '|';
    EXPECT_EQ("one||", out.str());
}

TEST(RefString, StreamReadsOneWord) {
    std::istringstream in("  abc def");
    RefString w;
    in >> w;
    EXPECT_STREQ("abc", w.Text());
    // The word ended at a blank and not at the end of the input, so no stream flag may be set.
    EXPECT_TRUE(in.good());
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ("def", rest);  // the blank after abc was consumed

    std::istringstream last("xyz");
    last >> w;
    EXPECT_STREQ("xyz", w.Text());
    // The end of the input ends the word: eof is set but fail is not, so a loop testing the stream
    // still gets this last word.
    EXPECT_TRUE(last.eof());
    EXPECT_FALSE(last.fail());

    std::istringstream empty("   ");
    RefString e;
    empty >> e;
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_TRUE(empty.fail());
    EXPECT_TRUE(empty.eof());

    // Leading white space is skipped even when the stream has been told not to skip it.
    std::istringstream noskip("\t word");
    noskip >> std::noskipws >> w;
    EXPECT_STREQ("word", w.Text());
}

TEST(RefString, StreamWordKeepsBytesAbove127) {
    // In some character sets 0xA0 is a blank; here it must not end the word, and neither byte may
    // be taken for the end of the input.
    std::istringstream in("caf\xE9\xA0x next");
    RefString w;
    in >> w;
    EXPECT_EQ(std::string("caf\xE9\xA0x"), Bytes(w));
}

TEST(RefString, StreamReadsLongWordWhole) {
    // Far longer than an ordinary word, so that a reader gathering characters in pieces has to
    // join them without loss.
    std::string longWord(700, 'q');
    std::istringstream in(longWord + " tail");
    RefString w;
    in >> w;
    EXPECT_EQ(700, w.Length());
    EXPECT_EQ(longWord, Bytes(w));
}

}  // namespace
