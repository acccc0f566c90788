/*
 * Creates temporary files under random names. CreateTempFile draws numbers through TempNameNumber
 * until open makes a file that did not exist before, and MakeTempFileName wraps it for callers
 * that want only the name.
 */
#include "net/TempFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

// An interrupted getrandom is repeated; after any other error /dev/urandom is tried once, and 0 is
// returned if that fails too.
int NextRandom() {
    // Names in a shared directory must not be guessable in advance.
    unsigned int value = 0;
    ssize_t got = 0;
    while (got != static_cast<ssize_t>(sizeof value)) {
        got = getrandom(&value, sizeof value, 0);
        if (got < 0 && errno != EINTR) {
            int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                got = read(fd, &value, sizeof value);
                close(fd);
            }
            if (got != static_cast<ssize_t>(sizeof value)) return 0;
        }
    }
    return static_cast<int>(value);
}

TempNameSource TempNameNumber = NextRandom;

int CreateTempFile(const char* directory, const char* extension, RefString* name) {
    char ext[256];
    std::snprintf(ext, sizeof ext, "%s", extension ? extension : "");
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char buffer[1016];
        int n = std::snprintf(buffer, sizeof buffer, "%s%08X%s", directory ? directory : "",
                              static_cast<unsigned int>(TempNameNumber()), ext);
        // A name that doesn't fit is an error, not cut short. No separator is added: "/tmp/",
        // 0x1A2B and ".html" give "/tmp/00001A2B.html".
        if (n < 0 || n >= static_cast<int>(sizeof buffer)) return -1;
        int fd = open(buffer, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (name) *name = buffer;
            return fd;
        }
        // Only a clash is worth another number; a missing directory, for one, would fail each
        // time.
        if (errno != EEXIST) return -1;
    }
    return -1;
}

RefString MakeTempFileName(const char* directory, const char* extension) {
    RefString name;
    int fd = CreateTempFile(directory, extension, &name);
    if (fd < 0) return RefString("");
    // The empty file stays and keeps the name taken; removing it is up to the caller.
    close(fd);
    return name;
}
