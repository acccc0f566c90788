/*
 * Implements string handles whose text sits in counted blocks built by MakeRep and MakeRep2. A
 * changing method usually builds the complete new block first and then hands it to Adopt, which
 * drops the old one; this order lets the argument point into the string being changed. The case
 * conversions write in place instead, after Unshare has given the handle a block of its own. A
 * null handle and a block of length 0 both read as "", yet they are distinct states, and several
 * methods take care to preserve null.
 */
#include "base/RefString.h"

#include <cctype>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>
#include <string>

namespace {

// The characters follow the representation in the same block: a page holds
// a string per text element, and one allocation each instead of two keeps
// its memory down.
RefStringRep* NewRep(int n) {
    // The extra byte holds the terminator. The fields are still unset on return; the callers fill
    // them in.
    void* block = ::operator new(sizeof(RefStringRep) + (size_t)n + 1);
    return new (block) RefStringRep;
}

// Even n = 0 yields a real block, so a string made from "" is empty but not null. The count of 1
// belongs to the handle that receives the result.
RefStringRep* MakeRep(const char* p, int n) {
    RefStringRep* r = NewRep(n);
    if (n > 0) std::memcpy(r->characters(), p, n);
    r->characters()[n] = 0;
    r->refCount = 1;
    r->length = n;
    return r;
}

// Two pieces joined into a fresh representation; either may alias the
// string being changed, which is why the old one is released only later.
RefStringRep* MakeRep2(const char* a, int na, const char* b, int nb) {
    RefStringRep* r = NewRep(na + nb);
    if (na > 0) std::memcpy(r->characters(), a, na);
    if (nb > 0) std::memcpy(r->characters() + na, b, nb);
    r->characters()[na + nb] = 0;
    r->refCount = 1;
    r->length = na + nb;
    return r;
}

const char* Safe(const char* s) { return s ? s : ""; }

}  // namespace

// The block came from a plain operator new, so the destructor and operator delete are called
// separately. The count is an ordinary int: handles that share a block must stay on one thread.
void RefString::Release() {
    if (rep && --rep->refCount == 0) {
        rep->~RefStringRep();
        ::operator delete(rep);
    }
    rep = nullptr;
}

// Takes over a count that r already carries and adds none, so a caller sharing another handle's
// block must raise it beforehand.
void RefString::Adopt(RefStringRep* r) {
    Release();
    rep = r;
}

// MakeRep has copied the text before Adopt gives up the share in the old block. A null handle
// stays null.
void RefString::Unshare() {
    if (rep && rep->refCount > 1) Adopt(MakeRep(rep->characters(), rep->length));
}

RefString::RefString(char c) : rep(MakeRep(&c, 1)) {}

RefString::RefString(const char* s) {
    s = Safe(s);
    rep = MakeRep(s, static_cast<int>(std::strlen(s)));
}

// The scan stops after n bytes, so s needs no terminator if n bytes are readable.
RefString::RefString(const char* s, unsigned n) {
    s = Safe(s);
    rep = MakeRep(s, static_cast<int>(strnlen(s, n)));
}

// Start is clamped first, so len - start cannot wrap below zero. From "hello", start 3 and count
// 10 give count 2 and "lo"; start 9 becomes 5 and gives "".
RefString::RefString(const RefString& s, unsigned start, unsigned count) {
    unsigned len = static_cast<unsigned>(s.Length());
    if (start > len) start = len;
    if (count > len - start) count = len - start;
    rep = MakeRep(s.Text() + start, static_cast<int>(count));
}

RefString& RefString::operator=(char c) {
    Adopt(MakeRep(&c, 1));
    return *this;
}

RefString& RefString::operator=(const char* s) {
    s = Safe(s);
    Adopt(MakeRep(s, static_cast<int>(std::strlen(s))));
    return *this;
}

// Equal pointers cover self-assignment and two null handles. Otherwise the count goes up before
// Adopt, which expects it to be included.
RefString& RefString::operator=(const RefString& other) {
    if (other.rep == rep) return *this;
    if (other.rep) ++other.rep->refCount;
    Adopt(other.rep);
    return *this;
}

RefString& RefString::operator=(RefString&& other) noexcept {
    if (this != &other) {
        Release();
        rep = other.rep;
        other.rep = nullptr;
    }
    return *this;
}

// Appending a string to itself works, since both pieces are copied before the old block goes: "ab"
// becomes "abab". Each append copies the whole text, so long results are costly to build one
// character at a time.
RefString& RefString::operator+=(const RefString& other) {
    Adopt(MakeRep2(Text(), Length(), other.Text(), other.Length()));
    return *this;
}

RefString& RefString::operator+=(char c) {
    Adopt(MakeRep2(Text(), Length(), &c, 1));
    return *this;
}

RefString& RefString::operator+=(const char* s) {
    s = Safe(s);
    Adopt(MakeRep2(Text(), Length(), s, static_cast<int>(std::strlen(s))));
    return *this;
}

RefString RefString::operator+(char c) const {
    RefString r;
    r.rep = MakeRep2(Text(), Length(), &c, 1);
    return r;
}

RefString RefString::operator+(const char* s) const {
    s = Safe(s);
    RefString r;
    r.rep = MakeRep2(Text(), Length(), s, static_cast<int>(std::strlen(s)));
    return r;
}

RefString RefString::operator+(const RefString& other) const {
    RefString r;
    r.rep = MakeRep2(Text(), Length(), other.Text(), other.Length());
    return r;
}

RefString operator+(char c, const RefString& s) {
    RefString r(c);
    r += s;
    return r;
}

RefString operator+(const char* c, const RefString& s) {
    RefString r(c);
    r += s;
    return r;
}

// n is the final length, not the number of characters added: "ab" padded to 5 with '.' gains 3 and
// becomes "ab...".
RefString& RefString::Pad(int n, char c) {
    int len = Length();
    if (len >= n) return *this;
    std::string out(Text(), len);
    out.append(static_cast<size_t>(n - len), c);
    Adopt(MakeRep(out.data(), n));
    return *this;
}

RefString& RefString::StripTrailing(char c) {
    if (!rep) return *this;  // a null handle stays null, not a new ""
    int n = Length();
    const char* t = Text();
    while (n > 0 && t[n - 1] == c) --n;
    // t still points into the old block, which lives until MakeRep has copied from it. If every
    // character was stripped, the result is empty but not null.
    Adopt(MakeRep(t, n));
    return *this;
}

// Without Unshare the change would show in every handle sharing the block. The cast to unsigned
// char is needed because toupper is undefined for negative values other than EOF.
RefString& RefString::MakeUpper() {
    Unshare();
    if (rep) {
        for (char* p = rep->characters(); *p; ++p)
            *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
    return *this;
}

RefString& RefString::MakeLower() {
    Unshare();
    if (rep) {
        for (char* p = rep->characters(); *p; ++p)
            *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    return *this;
}

// The first character alone decides whether anything is removed. 'abc' with its quotes has length
// 5, so 3 characters from index 1 remain.
RefString RefString::Unquoted() const {
    if (IsEmpty()) return *this;
    char first = rep->characters()[0];
    if (first != '"' && first != '\'') return *this;
    if (rep->length < 2) return RefString("");
    return RefString(*this, 1, static_cast<unsigned>(rep->length - 2));
}

RefString RefString::EscapeBlanks() const {
    if (!rep) return RefString();
    std::string out;
    out.reserve(Length() + 8);
    const char* t = Text();
    for (int i = 0; i < Length(); ++i) {
        unsigned char b = static_cast<unsigned char>(t[i]);
        if (b == ' ' || b == '\r' || b == '\n') {
            out += '\x10';
            // A blank is 32 and becomes 0x10 0xA0, so "a b" grows from 3 to 4 bytes.
            out += static_cast<char>((b + 128) & 0xFF);
        } else {
            out += static_cast<char>(b);
        }
    }
    RefString r;
    r.rep = MakeRep(out.data(), static_cast<int>(out.size()));
    return r;
}

RefString RefString::UnescapeBlanks() const {
    if (!rep) return RefString();
    std::string out;
    out.reserve(Length());
    const char* t = Text();
    int n = Length();
    for (int i = 0; i < n; ++i) {
        unsigned char b = static_cast<unsigned char>(t[i]);
        if (b == 0x10) {
            // A trailing 0x10 pairs with the terminator's 0.
            unsigned char next = i + 1 < n ? static_cast<unsigned char>(t[++i]) : 0;
            // Adding 128 a second time modulo 256 restores the byte: 0xA0 is 160, and 160 + 128 =
            // 288 leaves 32, the blank.
            out += static_cast<char>((next + 128) & 0xFF);
        } else {
            out += static_cast<char>(b);
        }
    }
    RefString r;
    r.rep = MakeRep(out.data(), static_cast<int>(out.size()));
    return r;
}

RefString RefString::Replace(char from, char to) const {
    RefString r;
    if (!rep) return r;
    r.rep = MakeRep(Text(), Length());
    for (char* p = r.rep->characters(); *p; ++p)
        if (*p == from) *p = to;
    return r;
}

RefString RefString::Replace(const char* from, const char* to) const {
    RefString r;
    // With nothing to search for, the result is a copy in a block of its own, or null for a null
    // handle.
    if (IsEmpty() || !from || !to || !*from) {
        if (!rep) return r;
        r.rep = MakeRep(Text(), Length());
        return r;
    }
    size_t nf = std::strlen(from);
    std::string out;
    const char* t = Text();
    size_t n = static_cast<size_t>(Length());
    size_t i = 0;
    while (i < n) {
        // The scan goes on behind each match and never looks at inserted text, so a replacement
        // that contains the search text cannot loop. Replacing "aa" by "b" in "aaa" gives "ba".
        // The length test keeps memcmp inside the text.
        if (n - i >= nf && std::memcmp(t + i, from, nf) == 0) {
            out += to;
            i += nf;
        } else {
            out += t[i++];
        }
    }
    r.rep = MakeRep(out.data(), static_cast<int>(out.size()));
    return r;
}

int RefString::Find(const char* s, unsigned start) const {
    if (!s || !*s) return -1;
    return Find(s, start, static_cast<unsigned>(std::strlen(s)));
}

int RefString::Find(const char* s, unsigned start, unsigned n) const {
    if (!s || !*s || n == 0 || IsEmpty()) return -1;
    unsigned len = static_cast<unsigned>(Length());
    if (start >= len) return -1;
    // A count beyond the search text means the whole search text.
    size_t m = strnlen(s, n);
    // Compared as a difference because start is already below len. For "abc" in "abcabc" from 1, m
    // is 3 and len 6, so i runs from 1 to 3 and matches at 3.
    if (m > len - start) return -1;
    const char* t = Text();
    for (unsigned i = start; i + m <= len; ++i)
        if (std::memcmp(t + i, s, m) == 0) return static_cast<int>(i);
    return -1;
}

bool operator==(const RefString& a, const RefString& b) {
    const RefStringRep* ra = a.Rep();
    const RefStringRep* rb = b.Rep();
    if (ra == rb) return true;
    if (!ra || !rb) return false;
    return ra->length == rb->length && std::strcmp(ra->characters(), rb->characters()) == 0;
}

bool operator==(const RefString& a, const char* b) {
    return std::strcmp(a.Text(), b ? b : "") == 0;
}

std::ostream& operator<<(std::ostream& os, const RefString& s) {
    return os << s.Text();
}

std::istream& operator>>(std::istream& is, RefString& s) {
    // The true argument stops the sentry from skipping white space; the loop below does it,
    // peeking with sgetc so that the word's first character stays in the buffer.
    std::istream::sentry prefix(is, true);
    std::streambuf* sb = is.rdbuf();
    if (prefix && sb) {
        for (;;) {
            int c = sb->sgetc();
            if (c == std::char_traits<char>::eof()) {
                is.setstate(std::ios::eofbit);
                break;
            }
            if (!std::isspace(static_cast<unsigned char>(c))) break;
            sb->sbumpc();
        }
    }
    // When only white space was left, or the stream was already bad, s keeps its old value.
    if (!prefix || !sb || !is.good()) {
        is.setstate(std::ios::failbit);
        return is;
    }
    std::string word;
    word.reserve(256);
    bool atEnd = false;
    for (;;) {
        int c = sb->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            atEnd = true;
            break;
        }
        // The white space that ends the word has already been consumed.
        if (std::isspace(static_cast<unsigned char>(c))) break;
        word += static_cast<char>(c);
    }
    std::ios::iostate st = std::ios::goodbit;
    if (word.empty()) st |= std::ios::failbit;
    // A word that runs up to the end of input is still stored; only eofbit is set, so the read
    // counts as a success.
    if (atEnd) st |= std::ios::eofbit;
    if (st != std::ios::goodbit) is.setstate(st);
    s.Adopt(MakeRep(word.data(), static_cast<int>(word.size())));
    return is;
}
