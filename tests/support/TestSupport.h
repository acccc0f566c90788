// Small helpers shared by every test binary.
#pragma once
#include <string>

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
}  // namespace testsupport
