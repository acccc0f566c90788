// Every hand-over of text between the engine and the toolkit. Document text
// is ISO-8859-1, one byte per character; a plain wxString(const char*) would
// decode it as UTF-8 or the locale's encoding and lose every byte above 127,
// so document text only ever crosses over through these functions.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>

// Bytes to characters U+0000..U+00FF. length < 0: up to the NUL. Null gives "".
wxString Latin1ToWx(const char* text, long length = -1);
wxString Latin1ToWx(const std::string& text);
// Characters to bytes; a character beyond U+00FF (typed or pasted by the
// user) becomes '?'.
std::string WxToLatin1(const wxString& text);

// File names use the file-name encoding of the system (normally UTF-8). A
// name that is not valid in it is taken as Latin-1 instead of being dropped.
wxString FileNameToWx(const std::string& name);
std::string WxToFileName(const wxString& name);
