// The text forms of outgoing mail: quoted-printable, CR LF line ends, the
// types and names of attached files, and the multipart/mixed body.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The quoted-printable form of the first *length bytes: bytes 0x80 to 0xFF
// and "=" become "=XX", everything else stays (no soft line breaks). *length
// becomes the encoded length; the caller frees the malloc'ed result.
char* EncodeQuotedPrintable(const char* text, int* length);

// Turns every line end (CR LF, a bare LF or a bare CR) into CR LF; a CR at
// the end of one piece waits for the next to see whether an LF follows.
class CrlfNormaliser {
public:
    void Feed(const char* data, size_t length, std::string& out);
    void Finish(std::string& out);

private:
    bool pendingCR = false;
};

std::string NormaliseLineEnds(const char* data, size_t length);

// The last part of a path (after its last "/" or "\"), with the bytes that
// would break a quoted header value replaced by "_".
std::string AttachmentName(const std::string& path);
// The MIME type by the name's extension (compared case-sensitively, as the
// mail always did): .htm*, .txt, .gif, .jpg, .png, .zip, else octet-stream.
const char* AttachmentType(const std::string& name);

struct MultipartText {
    std::string boundary;
    std::string body;   // CR LF line ends throughout
    std::string error;  // why the body could not be made; "" when it was
};

// The whole multipart/mixed body: the text part, then one part per file in
// order (base64 unless the type is text/); a file that cannot be opened
// gives a part of headers only, one that fails while being read an error.
MultipartText BuildMultipart(const std::string& boundary, const char* text, size_t textLength, bool html,
                             bool eightBit, const std::vector<std::string>& files);

// The SMTP dot rule over a stream of pieces: a line that begins with "."
// gets one more in front, wherever the pieces are cut.
class DotStuffer {
public:
    void Feed(const char* data, size_t length, std::string& out);

private:
    bool atLineStart = true;
};
