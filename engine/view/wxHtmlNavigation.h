// The decisions of loading and navigation that need no window: how a file URL
// names a local file, how a file's name decides the way it is shown, which
// schemes an inline load may use, and the small pages the view generates.
#pragma once

#include <string>
#include <vector>

// How a local file is shown, decided by the extension of its name.
enum class LocalFileKind { Page, Image, Sound, Video, Other };

// The extension of the last path component, from its last '.' ("" when that
// component has none). A dot in a directory name is no extension.
std::string LastComponentExtension(const char* fileName);
LocalFileKind ClassifyLocalFile(const char* fileName);
// Files that are not one of the HTML extensions are shown as plain text.
bool IsPlainTextFileName(const char* fileName);

// The local path of a resolved file URL: "file:///home/u/x.html#a" names
// /home/u/x.html; "file://localhost/..." the same; "%XX" escapes are decoded.
// False when the URL is not a file URL, holds no path (too short) or an
// escaped NUL.
bool FileURLToPath(const char* url, std::string* path);
// "file://" followed by the absolute path, with the bytes that cannot stand
// in a URL as they are (among them '#', '%', '?' and blanks) percent-encoded.
std::string PathToFileURL(const std::string& absolutePath);
// "%XX" (two hexadecimal digits) becomes that byte; a '%' not followed by two
// such digits stays as it is. False for an escaped NUL.
bool PercentDecode(const std::string& text, std::string* decoded);
// The absolute form of a path relative to the working directory.
std::string AbsolutePath(const std::string& path);
// True for an existing regular file (symbolic links followed).
bool IsRegularFile(const std::string& path);

// Inline loads reach only these schemes (compared ignoring case).
bool IsInlineScheme(const char* scheme);
bool SameTextIgnoringCase(const char* a, const char* b);

// Text placed between tags: & < > " become entity references.
std::string EscapeHtmlText(const std::string& text);
// Text placed inside a quoted attribute. The scanner takes '&' literally
// inside a tag, so entity references would change the URL there; the three
// characters that could end the value or the tag are percent-encoded.
std::string EscapeHtmlAttribute(const std::string& text);

// The generated page that shows an image, sound or video file on its own.
// In project mode an image page holds only the title and sound and video
// show nothing (""); other kinds give "".
std::string MediaWrapperPage(LocalFileKind kind, const std::string& resolvedURL, const std::string& baseURL,
                             bool projectMode);
// The page shown for several dropped files: each as an image and its path.
std::string DroppedFilesPage(const std::vector<std::string>& paths);

// The last part of a URL after its last '/', when it holds a '.'; else "".
std::string ProposedFileNameOf(const std::string& url);
