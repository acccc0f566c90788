// Small helpers shared by every test binary.
#pragma once
#include <string>
#include <vector>

namespace testsupport {
// Absolute path of a file below the source tree's tests/data.
std::string DataPath(const std::string& name);
// Absolute path of a file below the build tree (programs, generated files).
std::string BuildPath(const std::string& name);
// A fresh private directory that lives until the process ends.
std::string MakeTempDir(const char* tag = "tarpa");
// Points HOME at a fresh directory, so profile reads and writes are isolated.
std::string IsolateHome();
bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// The process's resident size now and the most it has been since the last
// reset (or since it started), in bytes; -1 when the system cannot tell.
long ResidentBytes();
long PeakResidentBytes();
// Starts the peak over from the resident size now; false when not possible.
bool ResetPeakResident();
// The lines of text that are not empty (a server's log, say).
std::vector<std::string> NonEmptyLines(const std::string& text);
}  // namespace testsupport
