// The media control commands the engine sends for background sounds and
// inline videos, parsed with a fixed grammar and handed to a backend. The
// text is only ever split on blanks and compared; nothing reaches a shell.
//
//   play <file>                      a sound file, played once
//   play <alias>
//   open <file> type <type> alias <alias> parent <handle> style <number>
//   put <alias> window at <x> <y> <width> <height>
//   close <alias>
#pragma once
#include <functional>
#include <string>
#include <vector>

struct MediaCommand {
    enum class Verb { Invalid, PlayFile, PlayAlias, Open, Put, Close };
    Verb verb = Verb::Invalid;
    std::string file;
    std::string type;
    std::string alias;
    unsigned long long parent = 0;
    unsigned long long style = 0;
    long long x = 0, y = 0, width = 0, height = 0;
};

// isAlias tells whether "play X" names an open device rather than a file.
MediaCommand ParseMediaCommand(const std::string& text, const std::function<bool(const std::string&)>& isAlias);
// True for an existing regular file (not a directory, device or pipe).
bool IsRegularMediaFile(const std::string& path);

class MediaBackend {
public:
    virtual ~MediaBackend();
    virtual void PlaySoundFile(const std::string& file) = 0;
    virtual void OpenVideo(const MediaCommand& open) = 0;
    virtual void PutVideo(const std::string& alias, long long x, long long y, long long width, long long height) = 0;
    virtual void PlayVideo(const std::string& alias) = 0;
    virtual void CloseVideo(const std::string& alias) = 0;
    virtual bool HasAlias(const std::string& alias) const = 0;
};

// The backend commands go to; none: commands are only recorded.
void SetMediaBackend(MediaBackend* backend);
MediaBackend* GetMediaBackend();

// Sends one command; the result is 1 when it was understood and carried out
// as far as the backend could (nobody looks at it).
int SendMediaCommand(const char* command);

// The last commands sent (at most 200), oldest first.
const std::vector<std::string>& MediaCommandLog();
void ClearMediaCommandLog();
