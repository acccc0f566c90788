// What the application decides at start-up and on the toolbar, kept free of
// windows so that every rule can be checked on its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct Deliverable;

// Reads the raw text of one profile key; "" when the key is missing.
using ProfileTextReader = std::function<std::string(const char* key)>;

struct StartupSettings {
    int left = 100, top = 100, width = 600, height = 500;
    // Handed to the transfer only when applyProxy is set (not in the
    // local-file viewer); empty texts and 0 when no complete proxy is set.
    bool applyProxy = true;
    std::string proxyServer, proxyPort, proxyExclude;
    int proxiesEnabled = 0;
    int caching = 1, persistent = 0;
    bool applyCookies = true;
    int cookies = 1;
};

StartupSettings DecideStartup(const ProfileTextReader& read, const Deliverable& program);

// The URL that start-up loads first, "" when none. One argument wins over
// Home; an argument naming an existing local file opens as its file URL.
std::string FirstURLToLoad(const std::vector<std::string>& arguments, const std::string& homeURL);

// What Enter in the " Document:" field loads.
std::string NormaliseFieldURL(const std::string& text);

// The toolbar items the Compile and Verify buttons switch.
struct ToolbarState {
    bool home = true, back = true, print = true, reload = true, compile = false, verify = true, urlField = true,
         stop = false;
    std::string compileLabel = "Compile", verifyLabel = "Verify";
};
enum class ProjectButton { Compile, Verify };
// The first half of a press: returns true when the operation is to run
// (label not "  Done  "); the state is then the one while it runs.
bool BeginProjectButton(ToolbarState& state, ProjectButton button);
// After the operation: only the pressed button is enabled, labelled "  Done  ".
void EndProjectButton(ToolbarState& state, ProjectButton button);
bool IsDoneLabel(const std::string& label);

// The throbber's colour names, in the order of its steps.
extern const char* const ThrobberColours[16];
// The colour of the next step of the shared counter, advancing it.
const char* NextThrobberColour();
int& ThrobberCounterRef();
