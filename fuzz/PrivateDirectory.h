// A directory of the fuzz process's own under /tmp, removed with all it
// holds when the process exits: a run starts many processes, and each would
// otherwise leave its directory behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzdir {

inline std::string& Made() {
    static std::string path;
    return path;
}

// The new directory's path; empty when none could be made.
inline std::string MakePrivateDirectory() {
    char name[] = "/tmp/tarpa-fuzz-XXXXXX";
    if (!mkdtemp(name)) return "";
    bool first = Made().empty();
    Made() = name;
    if (first)
        std::atexit([] {
            std::error_code ignored;
            if (!Made().empty()) std::filesystem::remove_all(Made(), ignored);
        });
    return name;
}

}  // namespace fuzzdir
