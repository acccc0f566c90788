/*
 * Reads and changes single keys of an INI file in the home directory. Nothing is cached: a read
 * loads the whole file and FindValue walks its lines as views into that text. ProfileWriteString
 * locks the directory, reads the file again, builds the complete new text and lets WriteAtomically
 * swap it in with a rename. The integer functions convert and then go through the string ones.
 */
#include "platform/Profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kTextLimit = 999;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// An empty HOME counts as unset, and the current directory is the last resort.
std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()))
        if (pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return ".";
}

// *missing tells a file that does not exist from one that cannot be read.
bool ReadWholeFile(const std::string& path, std::string* out, bool* missing = nullptr) {
    out->clear();
    if (missing) *missing = false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only ENOENT counts as missing. Any other error, such as refused permission, leaves the
        // flag false, and ProfileWriteString then gives up instead of starting a new file.
        if (missing) *missing = errno == ENOENT;
        return false;
    }
    char buf[8192];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // The bytes read before an error stay in *out, so callers must go by the result.
        if (n < 0) ok = false;
        if (n <= 0) break;
        out->append(buf, (size_t)n);
    }
    close(fd);
    return ok;
}

// One line of the file with its terminator kept apart, so that a write can
// give back every untouched line byte for byte.
struct Line {
    std::string_view text;  // without "\n" (a trailing "\r" stays here)
    bool hasNewline;
};

// The views point into the caller's text, which must outlive them. "a\nb" gives "a" with a newline
// and "b" without; "a\n" gives one line, with no empty one after it.
std::vector<Line> SplitLines(std::string_view all) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < all.size()) {
        size_t nl = all.find('\n', pos);
        if (nl == std::string_view::npos) {
            lines.push_back(Line{all.substr(pos), false});
            break;
        }
        lines.push_back(Line{all.substr(pos, nl - pos), true});
        pos = nl + 1;
    }
    return lines;
}

// "[name]" gives true with the trimmed name.
bool SectionName(std::string_view line, std::string_view* name) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return false;
    // The first ']' ends the name and the rest of the line is ignored, so "[a] x" names section
    // "a".
    size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    *name = Trim(line.substr(1, close - 1));
    return true;
}

// "key=value" gives true with both trimmed.
bool KeyValue(std::string_view line, std::string_view* key, std::string_view* value) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';') return false;
    // Only the first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    *key = Trim(t.substr(0, eq));
    *value = Trim(t.substr(eq + 1));
    return true;
}

// Refuses names that would not read back as written: a '=' would move the split between key and
// value, a leading '[' would look like a section line, and a leading ';' would make the entry a
// comment.
bool ValidName(const char* name) {
    if (!name || !*name) return false;
    for (const char* p = name; *p; ++p)
        if (*p == '=' || *p == '[' || *p == ']' || *p == '\n' || *p == '\r') return false;
    std::string_view t = Trim(name);
    return !t.empty() && t.front() != ';';
}

// Finds the value of key in section; false when either is missing.
bool FindValue(std::string_view all, const char* section, const char* key, std::string_view* value) {
    std::string_view want = Trim(section), wantKey = Trim(key);
    // Keys above the first section line belong to no section and are never found.
    bool inSection = false, seenSection = false;
    for (const Line& l : SplitLines(all)) {
        std::string_view name;
        if (SectionName(l.text, &name)) {
            // Only the first section of that name counts.
            if (inSection) return false;
            inSection = !seenSection && SameName(name, want);
            seenSection = seenSection || inSection;
            continue;
        }
        std::string_view k, v;
        if (inSection && KeyValue(l.text, &k, &v) && SameName(k, wantKey)) {
            *value = v;
            return true;
        }
    }
    return false;
}

std::string ProfileText(std::string_view value) {
    std::string s(value.substr(0, kTextLimit));
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

// Serialises the read-modify-write of concurrent writers. Held on the
// directory, because the file itself is replaced by rename.
class DirectoryLock {
public:
    // Waits until any other holder lets go. flock ties the lock to this one open of the directory,
    // so two threads of the same process exclude each other too.
    explicit DirectoryLock(const std::string& dir) {
        fd_ = open(dir.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) < 0 && errno == EINTR) {
            }
    }
    ~DirectoryLock() {
        if (fd_ >= 0) close(fd_);  // closing drops the lock
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    int fd_ = -1;
};

bool WriteAtomically(const std::string& path, const std::string& bytes) {
    // The temporary file goes beside the target because rename cannot cross file systems. Without
    // a slash, rfind gives npos, npos + 1 wraps to 0 and the directory part is empty, meaning the
    // current one.
    std::string dir = path.substr(0, path.rfind('/') + 1);
    std::string tmpl = dir + ".TARPA.XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    // mkostemp replaces the X's in place, so it needs a writable buffer ending in NUL.
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // mkostemp creates the file for its owner only; an existing profile passes its permission bits
    // on, a new one keeps the narrow ones.
    if (stat(path.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        // write may take only part of the bytes; the next round goes on from here.
        done += (size_t)n;
    }
    // Some write errors show up only at close, so its result is checked before the rename, while
    // the old profile is still in place.
    if (close(fd) != 0) ok = false;
    if (ok && rename(name.data(), path.c_str()) != 0) ok = false;
    if (!ok) unlink(name.data());
    return ok;
}

// The file that the profile name stands for; a symbolic link is followed so
// that the rename replaces its target and not the link.
std::string WriteTarget() {
    std::string path = ProfilePath();
    char resolved[PATH_MAX];
    // realpath fails when the file does not exist yet; the plain path is then the one to create.
    if (realpath(path.c_str(), resolved)) return resolved;
    return path;
}

}  // namespace

std::string ProfilePath() {
    std::string home = HomeDirectory();
    if (home.empty() || home.back() != '/') home += '/';
    return home + ".TARPA";
}

int ProfileParseInt(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        // Capping after every digit keeps n * 10 far from overflowing. The cap is 2147483648, one
        // above INT_MAX, so that "-2147483648" comes out exactly while "2147483648" is cut to
        // 2147483647 below.
        if (n > (long long)INT_MAX + 1) n = (long long)INT_MAX + 1;
    }
    if (negative) n = -n;
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return (int)n;
}

bool ProfileGetString(const char* section, const char* key, std::string* value) {
    if (!section || !key) return false;
    std::string all;
    if (!ReadWholeFile(ProfilePath(), &all)) return false;
    std::string_view v;
    if (!FindValue(all, section, key, &v) || v.empty()) return false;
    // The view points into the local file text, so the value is copied out. A null value just asks
    // whether the key has one.
    if (value) value->assign(v.substr(0, kTextLimit));
    return true;
}

bool ProfileGetInt(const char* section, const char* key, int* value) {
    std::string text;
    if (!ProfileGetString(section, key, &text)) return false;
    if (value) *value = ProfileParseInt(text.c_str());
    return true;
}

bool ProfileWriteString(const char* section, const char* key, const char* value) {
    if (!ValidName(section) || !ValidName(key)) return false;
    std::string target = WriteTarget();
    // Taken before the read and released when the function returns, after the rename, so that no
    // other writer holding this lock can change the file in between.
    DirectoryLock lock(target.substr(0, target.rfind('/') + 1));
    std::string all;
    bool missing = false;
    // A missing file is an empty profile; one that cannot be read must not be
    // replaced by a file holding only this key.
    if (!ReadWholeFile(target, &all, &missing) && !missing) return false;

    std::string_view want = Trim(section), wantKey = Trim(key);
    std::vector<Line> lines = SplitLines(all);
    // Lines written by this function follow the file's own line ends.
    const char* eol = (!lines.empty() && lines[0].hasNewline && !lines[0].text.empty() && lines[0].text.back() == '\r')
                          ? "\r\n"
                          : "\n";
    std::string newEntry = std::string(wantKey) + "=" + ProfileText(value ? value : "");

    std::string out;
    out.reserve(all.size() + newEntry.size() + want.size() + 8);
    bool inSection = false, seenSection = false, done = false;
    // Marks where an absent key goes. Blank lines do not move it, so they stay between the new
    // entry and the next section: adding y=2 to section a of "[a]\nx=1\n\n[b]\n" inserts at offset
    // 8 and gives "[a]\nx=1\ny=2\n\n[b]\n". The section line itself sets it, so an empty section
    // works as well.
    size_t lastInSection = std::string::npos;  // out offset after the section's last key line
    for (const Line& l : lines) {
        std::string_view name;
        if (!done && SectionName(l.text, &name)) {
            if (inSection) {
                // Key absent: it joins the end of its section.
                std::string insert = newEntry + eol;
                out.insert(lastInSection, insert);
                // From here on the remaining lines are copied unchanged, including later sections
                // of the same name.
                done = true;
                inSection = false;
            } else if (!seenSection && SameName(name, want)) {
                inSection = seenSection = true;
            }
        } else if (!done && inSection) {
            std::string_view k, v;
            if (KeyValue(l.text, &k, &v) && SameName(k, wantKey)) {
                // Keep the existing spelling of the key.
                size_t keyStart = l.text.find_first_not_of(" \t");
                out.append(l.text.substr(keyStart, l.text.find('=') - keyStart));
                // Removes the blanks between key and '='. Setting " Key = 1" to 2 gives "Key=2",
                // as keyStart has already skipped the leading blank.
                out.erase(out.find_last_not_of(" \t") + 1);
                out += '=';
                out += ProfileText(value ? value : "");
                // The line's text still held its '\r', which the new value has replaced, so it is
                // put back.
                if (l.text.back() == '\r') out += '\r';
                if (l.hasNewline) out += '\n';
                done = true;
                inSection = false;
                // Skips the copy below, which would write the old line again.
                continue;
            }
        }
        out.append(l.text);
        if (l.hasNewline) out += '\n';
        if (inSection && !Trim(l.text).empty()) lastInSection = out.size();
    }
    if (!done && inSection) {
        // The section ends the file without a line end. One is added first, or the new entry would
        // run on from the last line: "[a]\nx=1" becomes "[a]\nx=1\ny=2\n".
        if (lastInSection == out.size() && out.back() != '\n') {
            out += eol;
            lastInSection = out.size();
        }
        out.insert(lastInSection, newEntry + eol);
        done = true;
    }
    // The section does not exist yet. It goes at the end after an empty line, except in an empty
    // file, where it comes first.
    if (!done) {
        if (!out.empty() && out.back() != '\n') out += eol;
        if (!out.empty()) out += eol;
        out += "[" + std::string(want) + "]" + eol + newEntry + eol;
    }
    return WriteAtomically(target, out);
}

bool ProfileWriteInt(const char* section, const char* key, int value) {
    // The longest int, "-2147483648", takes 11 characters; one byte is held back for the NUL that
    // to_chars does not write.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf - 1, value);
    *r.ptr = '\0';
    return ProfileWriteString(section, key, buf);
}
