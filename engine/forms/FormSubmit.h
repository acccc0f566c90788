// Pieces of form submission that tests and the file field use.
#pragma once

#include <functional>
#include <string>

// A file field sends at most this much of its file; a larger file sends
// nothing rather than a cut-off copy.
constexpr long kMaxFormFileBytes = 16L * 1024 * 1024;

// The file a FILE field's "Browse..." button chooses: the toolkit's file
// selector unless a test replaced it. "" means cancelled.
using FileChooser = std::function<std::string()>;
FileChooser SetFileChooser(FileChooser chooser);

// A regular file's whole content (empty when it is larger than the bound);
// false when it cannot be read.
bool ReadFormFile(const std::string& path, std::string* content);
