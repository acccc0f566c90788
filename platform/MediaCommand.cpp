/*
 * Turns one line of text into a typed command and hands it to the registered backend.
 * SendMediaCommand logs the text, has ParseMediaCommand match it against the grammar, checks the
 * alias or file where the verb needs it, and then makes one backend call. The backend pointer and
 * the log are shared by the whole process and have no lock.
 */
#include "platform/MediaCommand.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <strings.h>

MediaBackend::~MediaBackend() = default;

namespace {
// Not owned: nothing here deletes it, so it must stay alive until another backend or null is set.
MediaBackend* g_backend = nullptr;
std::vector<std::string> g_log;
constexpr std::size_t kLogLimit = 200;

std::vector<std::string> SplitBlanks(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The largest 64-bit value, 18446744073709551615, has 20 digits. A larger 20-digit number passes
// the digit test and is caught by errno, which is why errno is cleared first. The digit test also
// keeps out the blanks and signs that strtoull would accept.
bool ReadUnsigned(const std::string& s, unsigned long long* out) {
    if (s.empty() || s.size() > 20) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    errno = 0;
    *out = std::strtoull(s.c_str(), nullptr, 10);
    return errno == 0;
}

// Twenty characters leave room for a minus and 19 digits. A lone "-" and a leading "+" are
// refused.
bool ReadSigned(const std::string& s, long long* out) {
    if (s.empty() || s.size() > 20) return false;
    std::size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    errno = 0;
    *out = std::strtoll(s.c_str(), nullptr, 10);
    return errno == 0;
}
}  // namespace

bool IsRegularMediaFile(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The verb is set only after the rest has matched, so a failure at any point returns Invalid.
// Numbers read before the failure may remain in the result; test the verb before using other
// fields.
MediaCommand ParseMediaCommand(const std::string& text, const std::function<bool(const std::string&)>& isAlias) {
    MediaCommand c;
    // Control characters never belong in a command.
    for (unsigned char ch : text)
        if (ch < 0x20 || ch == 0x7F) return c;
    std::vector<std::string> w = SplitBlanks(text);
    if (w.empty()) return c;
    if (Same(w[0], "play") && w.size() == 2) {
        // An open alias wins over a file of the same name; with an empty isAlias the word is taken
        // as a file.
        if (isAlias && isAlias(w[1])) {
            c.verb = MediaCommand::Verb::PlayAlias;
            c.alias = w[1];
        } else {
            c.verb = MediaCommand::Verb::PlayFile;
            c.file = w[1];
        }
        return c;
    }
    // Keywords stand at the even positions 2 to 8 and their values right after them, so the parent
    // is word 7 and the style word 9.
    if (Same(w[0], "open") && w.size() == 10 && Same(w[2], "type") && Same(w[4], "alias") && Same(w[6], "parent") &&
        Same(w[8], "style")) {
        if (!ReadUnsigned(w[7], &c.parent) || !ReadUnsigned(w[9], &c.style)) return c;
        c.file = w[1];
        c.type = w[3];
        c.alias = w[5];
        c.verb = MediaCommand::Verb::Open;
        return c;
    }
    if (Same(w[0], "put") && w.size() == 8 && Same(w[2], "window") && Same(w[3], "at")) {
        if (!ReadSigned(w[4], &c.x) || !ReadSigned(w[5], &c.y) || !ReadSigned(w[6], &c.width) ||
            !ReadSigned(w[7], &c.height))
            return c;
        c.alias = w[1];
        c.verb = MediaCommand::Verb::Put;
        return c;
    }
    if (Same(w[0], "close") && w.size() == 2) {
        c.alias = w[1];
        c.verb = MediaCommand::Verb::Close;
    }
    return c;
}

void SetMediaBackend(MediaBackend* backend) { g_backend = backend; }
MediaBackend* GetMediaBackend() { return g_backend; }

const std::vector<std::string>& MediaCommandLog() { return g_log; }
void ClearMediaCommandLog() { g_log.clear(); }

int SendMediaCommand(const char* command) {
    if (!command) return 0;
    std::string text(command);
    // Dropping the oldest entry first keeps the log at 200. Commands are logged before parsing, so
    // refused ones appear too.
    if (g_log.size() >= kLogLimit) g_log.erase(g_log.begin());
    g_log.push_back(text);
    // A file name with a blank makes "play" three words: not played.
    MediaCommand c = ParseMediaCommand(text, [](const std::string& name) { return g_backend && g_backend->HasAlias(name); });
    // With no backend the result tells only whether the grammar matched: no file is checked, and
    // "play x" parses as PlayFile because no alias is known.
    if (!g_backend) return c.verb != MediaCommand::Verb::Invalid;
    switch (c.verb) {
    case MediaCommand::Verb::PlayFile:
        if (!IsRegularMediaFile(c.file)) return 0;
        g_backend->PlaySoundFile(c.file);
        return 1;
    // No alias check is needed, since the parser chose this verb only after HasAlias said yes.
    case MediaCommand::Verb::PlayAlias: g_backend->PlayVideo(c.alias); return 1;
    case MediaCommand::Verb::Open:
        // An alias in use refuses the open; the file must be a plain file.
        if (g_backend->HasAlias(c.alias) || !IsRegularMediaFile(c.file)) return 0;
        g_backend->OpenVideo(c);
        return 1;
    case MediaCommand::Verb::Put:
        if (!g_backend->HasAlias(c.alias)) return 0;
        g_backend->PutVideo(c.alias, c.x, c.y, c.width, c.height);
        return 1;
    case MediaCommand::Verb::Close:
        if (!g_backend->HasAlias(c.alias)) return 0;
        g_backend->CloseVideo(c.alias);
        return 1;
    case MediaCommand::Verb::Invalid: break;
    }
    return 0;
}
