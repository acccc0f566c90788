/*
 * Turns profile texts, command-line arguments and button presses into plain values, without
 * touching a window. DecideStartup starts from the defaults in StartupSettings and overrides them
 * key by key through the reader it is given. The toolbar functions work as a pair around an
 * operation, with the button's label as the only memory of which half comes next. The throbber
 * step is one counter shared by all callers.
 */
#include "app/StartupRules.h"

#include <cctype>

#include "base/Deliverable.h"
#include "engine/view/wxHtmlNavigation.h"
#include "platform/Profile.h"

namespace {

// A missing or empty key leaves the caller's value alone, which is how the defaults survive.
void ReadInt(const ProfileTextReader& read, const char* key, int* value) {
    std::string text = read(key);
    if (!text.empty()) *value = ProfileParseInt(text.c_str());
}

void ReadText(const ProfileTextReader& read, const char* key, std::string* value) {
    std::string text = read(key);
    if (!text.empty()) *value = text;
}

}  // namespace

StartupSettings DecideStartup(const ProfileTextReader& read, const Deliverable& program) {
    StartupSettings s;
    std::string server, port, exclude = "localhost, 127.0.0.1";
    int proxies = 0;
    ReadInt(read, "Left", &s.left);
    ReadInt(read, "Top", &s.top);
    ReadInt(read, "Width", &s.width);
    ReadInt(read, "Height", &s.height);
    ReadText(read, "ProxyServer", &server);
    ReadText(read, "ProxyPort", &port);
    ReadInt(read, "Proxies", &proxies);
    ReadInt(read, "Caching", &s.caching);
    ReadInt(read, "Persistent", &s.persistent);
    ReadText(read, "ProxyExclude", &exclude);
    s.applyCookies = program.cookies;
    if (program.cookies) ReadInt(read, "Cookies", &s.cookies);
    s.applyProxy = !program.localFilesOnly;
    // Server and port count only together. With a server, no port and Proxies=1, the texts stay
    // empty and proxiesEnabled stays 0.
    if (!server.empty() && !port.empty()) {
        s.proxyServer = server;
        s.proxyPort = port;
        s.proxiesEnabled = proxies;
        s.proxyExclude = exclude;
    }
    return s;
}

// Two or more arguments count as none and give the home URL. The file test is skipped for anything
// containing "://", so such an argument is passed on unchanged.
std::string FirstURLToLoad(const std::vector<std::string>& arguments, const std::string& homeURL) {
    if (arguments.size() != 1) return homeURL;
    const std::string& arg = arguments[0];
    if (arg.find("://") == std::string::npos && IsRegularFile(arg)) return PathToFileURL(AbsolutePath(arg));
    return arg;
}

std::string NormaliseFieldURL(const std::string& text) {
    if (text.find("://") != std::string::npos) return text;
    return "http://" + text;
}

bool IsDoneLabel(const std::string& label) {
    // Lower case, because each label character is lowered before comparing; the two spaces on
    // either side count, so "Done" alone does not match.
    static const char kDone[] = "  done  ";
    if (label.size() != sizeof(kDone) - 1) return false;
    for (size_t i = 0; i < label.size(); ++i)
        if (std::tolower((unsigned char)label[i]) != kDone[i]) return false;
    return true;
}

// A button alternates between two presses. The first runs the operation and leaves only Stop
// enabled; once EndProjectButton has set the label to "  Done  ", the next press just restores the
// toolbar and the label, and returns false.
bool BeginProjectButton(ToolbarState& state, ProjectButton button) {
    std::string& label = button == ProjectButton::Compile ? state.compileLabel : state.verifyLabel;
    if (!IsDoneLabel(label)) {
        state.home = state.back = state.print = state.reload = state.compile = state.verify = state.urlField = false;
        state.stop = true;
        return true;
    }
    state.home = state.back = state.print = state.reload = state.compile = state.verify = state.urlField = true;
    label = button == ProjectButton::Compile ? " Compile " : " Verify ";
    return false;
}

// Relies on BeginProjectButton having disabled the other items: it enables just the pressed
// button, so the user has to acknowledge the result there.
void EndProjectButton(ToolbarState& state, ProjectButton button) {
    state.stop = false;
    if (button == ProjectButton::Compile) {
        state.compile = true;
        state.compileLabel = "  Done  ";
    } else {
        state.verify = true;
        state.verifyLabel = "  Done  ";
    }
}

const char* const ThrobberColours[16] = {"black", "yellow", "gray",  "white", "maroon", "red",
                                         "purple", "fuchsia", "green", "lime",  "olive",  "yellow",
                                         "navy",  "blue",    "teal",  "aqua"};

int& ThrobberCounterRef() {
    static int counter = 0;
    return counter;
}

const char* NextThrobberColour() {
    int& counter = ThrobberCounterRef();
    // The second modulo handles a negative counter, which callers can set through the reference:
    // -3 % 16 is -3, plus 16 gives 13.
    int step = ((counter % 16) + 16) % 16;
    counter = (step + 1) % 16;  // same sequence, and no overflow in a long session
    return ThrobberColours[step];
}
