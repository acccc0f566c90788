// The text files that carry the document cache and the file roots from one
// run to the next: "tarpadir.db" (one line of seven fields per cached
// document) and "tarpamap.db" (a name and a file URL per line). Free of
// windows, so the codec is tested on its own.
#pragma once

#include <string>
#include <vector>

struct IndexEntry {
    std::string lastModified;  // the 16-bit form keeps the fetch time here, as digits
    std::string expires;
    int errorFlag = 0;
    std::string contentType;
    int head = 0;
    std::string localFile;
    std::string url;
};

enum class IndexForm {
    Text,     // escaped Last-Modified and Expires texts (the 32-bit programs)
    Numbers,  // fetch time and 0 (the 16-bit programs)
};

// One line without its line end; false when the entry cannot be carried
// faithfully (no local file, an empty content type, or a field that would
// split: white space in it after escaping), and then nothing is written.
bool EncodeIndexLine(const IndexEntry& entry, IndexForm form, std::string* line);
// True only when the line holds exactly the seven fields and each parses;
// a trailing CR (a line written with CR LF) is ignored.
bool DecodeIndexLine(const std::string& line, IndexForm form, IndexEntry* entry);

// The lines of a text file, of any length, without their line ends; a
// missing or unreadable file has none.
std::vector<std::string> ReadTextLines(const std::string& path);
// Writes the text to a new file beside path and renames it into place, so
// that a crash or a second program never sees half a file. False on failure
// (the old file then stays as it was).
bool ReplaceFileAtomically(const std::string& path, const std::string& text);

struct FileRootLine {
    std::string name;
    std::string url;
};
bool EncodeFileRootLine(const FileRootLine& root, std::string* line);
bool DecodeFileRootLine(const std::string& line, FileRootLine* root);
