// Where the disk cache lives: a base directory from the environment (or the
// user's own cache directory, or the working directory) holding the file-root
// map, and its "cache" subdirectory holding the fetched documents and the
// index. Free of windows.
#pragma once

#include <functional>
#include <string>

struct CacheLocation {
    std::string base;   // holds "tarpamap.db"
    std::string cache;  // base + "/cache": the documents and "tarpadir.db"
};

// Reads one environment variable; null or "" when it is not set.
using EnvironmentReader = std::function<const char*(const char* name)>;

// The base is the first of tarpa_cache_path, temp, TEMP, tmp and TMP that is
// set, else the per-user directory ($XDG_CACHE_HOME/tarpa, by default
// ~/.cache/tarpa), else the working directory. Missing directories are made
// with mode 0700. A cache directory that is a symbolic link, no directory or
// owned by someone else is refused; the per-user directory, then the
// working directory, then a fresh private directory take its place.
CacheLocation ChooseCacheLocation(const EnvironmentReader& environment, const std::string& workingDirectory);

// True when path is a real directory (not a link) owned by this user; a
// directory of ours that others may write into is made private first.
bool IsPrivateDirectory(const std::string& path);
