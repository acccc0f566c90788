/*
 * Converts text between byte strings and wxString by two routes. Document text maps byte value to
 * character value one for one, while file names go through wxConvFile. There an empty result for a
 * non-empty name counts as a failed conversion, and the name is converted another way.
 */
#include "platform/wx/Latin1.h"

#include <wx/strconv.h>

#include <cstring>

#if wxUSE_UNICODE_UTF8
#error "Latin1ToWx writes one wxChar per byte: it needs a wide-character wxString"
#endif

wxString Latin1ToWx(const char* text, long length) {
    if (!text) return wxString();
    size_t n = length < 0 ? std::strlen(text) : (size_t)length;
    wxString out;
    if (n == 0) return out;
    // One code unit per byte; building the buffer directly skips the
    // converter's two passes over the text.
    {
        wxStringBufferLength buf(out, n);
        wxChar* p = buf;
        // The unsigned char step keeps byte 0xE9 as U+00E9; where char is signed, a direct cast
        // would sign-extend it.
        for (size_t i = 0; i < n; ++i) p[i] = (wxChar)(unsigned char)text[i];
        buf.SetLength(n);
    }
    return out;
}

wxString Latin1ToWx(const std::string& text) { return Latin1ToWx(text.data(), (long)text.size()); }

std::string WxToLatin1(const wxString& text) {
    std::string out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        wxUniChar c = *it;
        unsigned long v = c.GetValue();
        out += v <= 0xFF ? (char)(unsigned char)v : '?';
    }
    return out;
}

wxString FileNameToWx(const std::string& name) {
    if (name.empty()) return wxString();
    wxString out(name.data(), wxConvFile, name.size());
    if (out.empty()) return Latin1ToWx(name);
    return out;
}

std::string WxToFileName(const wxString& name) {
    if (name.empty()) return std::string();
    wxCharBuffer buf = name.mb_str(wxConvFile);
    // The name is known to be non-empty here, so no bytes means it could not be encoded; UTF-8
    // then stands in.
    if (buf.length() == 0) {
        wxScopedCharBuffer utf8 = name.utf8_str();
        return std::string(utf8.data(), utf8.length());
    }
    return std::string(buf.data(), buf.length());
}
