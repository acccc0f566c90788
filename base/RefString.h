// The one string type of the system: a single pointer to a shared,
// reference-counted representation. Copies share it; every change builds a
// new representation (copy on write). A null handle reads as "".
#pragma once
#include <iosfwd>

struct RefStringRep {
    int refCount;      // handles sharing this representation
    int length;        // characters, without the terminator
    // length + 1 bytes right after the representation, in the same block;
    // characters()[length] == 0.
    char* characters() { return reinterpret_cast<char*>(this + 1); }
    const char* characters() const { return reinterpret_cast<const char*>(this + 1); }
};

class RefString {
public:
    RefString() : rep(nullptr) {}
    RefString(char c);
    RefString(const char* s);
    // At most n characters of s, fewer when s ends earlier.
    RefString(const char* s, unsigned n);
    // Substring; start and count are clamped to the source.
    RefString(const RefString& s, unsigned start, unsigned count);
    RefString(const RefString& other) : rep(other.rep) {
        if (rep) ++rep->refCount;
    }
    RefString(RefString&& other) noexcept : rep(other.rep) { other.rep = nullptr; }
    ~RefString() { Release(); }

    RefString& operator=(char c);
    RefString& operator=(const char* s);
    RefString& operator=(const RefString& other);
    RefString& operator=(RefString&& other) noexcept;

    RefString& operator+=(const RefString& other);
    RefString& operator+=(char c);
    RefString& operator+=(const char* s);
    RefString operator+(char c) const;
    RefString operator+(const char* s) const;
    RefString operator+(const RefString& other) const;

    int Length() const { return rep ? rep->length : 0; }
    const char* Text() const { return rep ? rep->characters() : ""; }
    bool IsEmpty() const { return !rep || rep->length == 0; }
    bool IsNull() const { return rep == nullptr; }
    // The shared representation, for callers that test sharing.
    const RefStringRep* Rep() const { return rep; }

    // Extends to n characters with c; a long enough string stays untouched.
    RefString& Pad(int n, char c = ' ');
    RefString& StripTrailing(char c);
    RefString& MakeUpper();
    RefString& MakeLower();
    RefString Unquoted() const;
    // Blank, CR and LF become 0x10 followed by the byte plus 128.
    RefString EscapeBlanks() const;
    RefString UnescapeBlanks() const;
    RefString Replace(char from, char to) const;
    RefString Replace(const char* from, const char* to) const;
    // Index of the first occurrence at or after start, or -1.
    int Find(const char* s, unsigned start = 0) const;
    // Like Find, but only the first n characters of s must match.
    int Find(const char* s, unsigned start, unsigned n) const;

    // Drops this handle's share; the handle becomes null.
    void Release();

private:
    friend std::istream& operator>>(std::istream& is, RefString& s);
    void Adopt(RefStringRep* r);
    void Unshare();
    RefStringRep* rep;
};

RefString operator+(char c, const RefString& s);
RefString operator+(const char* c, const RefString& s);

// Same representation, or both present with equal length and C-string text.
// A null handle is not equal to a representation of length 0.
bool operator==(const RefString& a, const RefString& b);
inline bool operator!=(const RefString& a, const RefString& b) { return !(a == b); }
// Comparing with a C string compares the texts (a null handle equals "").
bool operator==(const RefString& a, const char* b);
inline bool operator!=(const RefString& a, const char* b) { return !(a == b); }
inline bool operator==(const char* a, const RefString& b) { return b == a; }
inline bool operator!=(const char* a, const RefString& b) { return !(b == a); }

std::ostream& operator<<(std::ostream& os, const RefString& s);
// Reads one white-space delimited word.
std::istream& operator>>(std::istream& is, RefString& s);
