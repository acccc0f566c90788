/*
 * Picks the directory that will hold the cache by building a list of candidate bases in order of
 * preference and taking the first that passes a check. The check has side effects: it creates the
 * base and its "cache" subdirectory, then accepts the pair only if the subdirectory is a real
 * directory owned by the effective user and closed to others. The environment arrives through a
 * callback, so the choice can be driven without touching the process environment.
 */
#include "app/CacheDirectory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

bool Set(const char* value) { return value && *value; }

// The size test keeps a lone "/" from shrinking to an empty path; "/a//" becomes "/a".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Makes every missing directory of the path, each private to the user.
void MakeDirectories(const std::string& path) {
    if (path.empty()) return;
    // The search starts at 1 so that the leading slash of an absolute path is not taken for a
    // directory with an empty name. For "/a/b" this makes "/a", and the call after the loop makes
    // "/a/b". Results are ignored because existing directories fail too; the caller checks the
    // outcome.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
}

std::string HomeDirectory(const EnvironmentReader& environment) {
    const char* home = environment("HOME");
    if (Set(home)) return home;
    if (struct passwd* pw = getpwuid(getuid())) {
        if (Set(pw->pw_dir)) return pw->pw_dir;
    }
    return "";
}

std::string PerUserDirectory(const EnvironmentReader& environment) {
    const char* xdg = environment("XDG_CACHE_HOME");
    // Relative values are to be ignored, as the user cache convention says.
    if (Set(xdg) && xdg[0] == '/') return WithoutTrailingSlash(xdg) + "/tarpa";
    std::string home = HomeDirectory(environment);
    if (home.empty()) return "";
    return WithoutTrailingSlash(home) + "/.cache/tarpa";
}

// Writes to location only on success, so a rejected candidate leaves nothing behind in it.
bool Usable(const std::string& base, CacheLocation* location) {
    if (base.empty()) return false;
    MakeDirectories(base);
    std::string cache = WithoutTrailingSlash(base) + "/cache";
    ::mkdir(cache.c_str(), 0700);
    if (!IsPrivateDirectory(cache)) return false;
    location->base = WithoutTrailingSlash(base);
    location->cache = cache;
    return true;
}

}  // namespace

bool IsPrivateDirectory(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, so a symbolic link fails the directory test below even when
    // its target would pass.
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    // Mode 0755 masked with 077 gives 055, so the directory is narrowed to 0700; failure to do so
    // rejects it.
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

CacheLocation ChooseCacheLocation(const EnvironmentReader& environment, const std::string& workingDirectory) {
    std::vector<std::string> candidates;
    for (const char* name : {"tarpa_cache_path", "temp", "TEMP", "tmp", "TMP"}) {
        const char* value = environment(name);
        if (Set(value)) {
            candidates.push_back(value);
            // Only the first variable that is set becomes a candidate. If it proves unusable, the
            // later names are not tried and the per-user directory is next.
            break;
        }
    }
    candidates.push_back(PerUserDirectory(environment));
    candidates.push_back(workingDirectory);
    CacheLocation location;
    for (const std::string& base : candidates)
        if (Usable(base, &location)) return location;
    // Nothing the environment names will do: a directory of our own.
    char name[] = "/tmp/tarpa-cache-XXXXXX";
    if (mkdtemp(name) && Usable(name, &location)) return location;
    // Both strings are still empty here when every candidate failed.
    return location;
}
