#include "platform/wx/PostScriptMetrics.h"

#include <stdlib.h>
#include <wx/dc.h>
#include <wx/generic/dcpsg.h>
#include <wx/generic/prntdlgg.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "platform/wx/Latin1.h"

namespace {

namespace fs = std::filesystem;

// toolkitName is the link to create, systemName the installed file it points to.
struct MetricFile {
    const char* toolkitName;
    const char* systemName;
};

// Every font the toolkit's PostScript printer writes, by the name it looks
// its metrics up under.
const MetricFile kMetricFiles[] = {
    {"Helv.afm", "NimbusSans-Regular.afm"},      {"HelvO.afm", "NimbusSans-Italic.afm"},
    {"HelvBo.afm", "NimbusSans-Bold.afm"},       {"HelvBoO.afm", "NimbusSans-BoldItalic.afm"},
    {"TimesRo.afm", "NimbusRoman-Regular.afm"},  {"TimesO.afm", "NimbusRoman-Italic.afm"},
    {"TimesBo.afm", "NimbusRoman-Bold.afm"},     {"TimesBoO.afm", "NimbusRoman-BoldItalic.afm"},
    {"Cour.afm", "NimbusMonoPS-Regular.afm"},    {"CourO.afm", "NimbusMonoPS-Italic.afm"},
    {"CourBo.afm", "NimbusMonoPS-Bold.afm"},     {"CourBoO.afm", "NimbusMonoPS-BoldItalic.afm"},
    {"Zapf.afm", "Z003-MediumItalic.afm"},
};

// The glyphs of ISO 8859-1 from code 160 on, as the printer's fonts are
// encoded when it draws (the metric files give them in the fonts' standard
// encoding, most of them without a code).
const char* const kLatin1Glyphs[96] = {
    "space", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section", "dieresis",
    "copyright", "ordfeminine", "guillemotleft", "logicalnot", "hyphen", "registered", "macron", "degree",
    "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph", "periodcentered", "cedilla",
    "onesuperior", "ordmasculine", "guillemotright", "onequarter", "onehalf", "threequarters", "questiondown",
    "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla", "Egrave", "Eacute",
    "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis", "Eth", "Ntilde", "Ograve",
    "Oacute", "Ocircumflex", "Otilde", "Odieresis", "multiply", "Oslash", "Ugrave", "Uacute", "Ucircumflex",
    "Udieresis", "Yacute", "Thorn", "germandbls", "agrave", "aacute", "acircumflex", "atilde", "adieresis",
    "aring", "ae", "ccedilla", "egrave", "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex",
    "idieresis", "eth", "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odieresis", "divide", "oslash",
    "ugrave", "uacute", "ucircumflex", "udieresis", "yacute", "thorn", "ydieresis",
};

// A metric file with its character metrics recoded to ISO 8859-1: the
// ASCII codes as they are, codes 160 to 255 by glyph name, nothing else.
// The toolkit reads a character's width by its code; without the recoding
// an accented letter measured as another glyph or as a blank.
bool WriteLatin1Metrics(const fs::path& from, const fs::path& to) {
    std::ifstream in(from);
    if (!in) return false;
    std::vector<std::string> before, ascii, after;
    std::map<std::string, std::string> byName;  // glyph name -> its line after the code
    enum { kHead, kMetrics, kTail } part = kHead;
    std::string line;
    while (std::getline(in, line)) {
        if (part == kHead) {
            if (line.rfind("StartCharMetrics", 0) == 0)
                part = kMetrics;
            else
                before.push_back(line);
            continue;
        }
        if (part == kTail) {
            after.push_back(line);
            continue;
        }
        if (line.rfind("EndCharMetrics", 0) == 0) {
            part = kTail;
            after.push_back(line);
            continue;
        }
        int code = 0, used = 0;
        if (sscanf(line.c_str(), "C %d ;%n", &code, &used) != 1) continue;
        std::string rest = line.substr((size_t)used);
        size_t n = rest.find(" N ");
        if (n != std::string::npos) {
            size_t end = rest.find(" ;", n + 3);
            byName.emplace(rest.substr(n + 3, end == std::string::npos ? std::string::npos : end - n - 3), rest);
        }
        if (code >= 0 && code < 128) ascii.push_back(line);
    }
    std::vector<std::string> metrics = ascii;
    for (int i = 0; i < 96; ++i) {
        auto found = byName.find(kLatin1Glyphs[i]);
        if (found != byName.end()) metrics.push_back("C " + std::to_string(160 + i) + " ;" + found->second);
    }
    std::ofstream out(to);
    for (const std::string& l : before) out << l << "\n";
    out << "StartCharMetrics " << metrics.size() << "\n";
    for (const std::string& l : metrics) out << l << "\n";
    for (const std::string& l : after) out << l << "\n";
    return (bool)out;
}

// Where distributions install the metrics of the URW base fonts.
const char* const kSystemDirectories[] = {"/usr/share/fonts/type1/urw-base35", "/usr/share/fonts/urw-base35"};

// The private directory, made at the first print and removed when the
// process ends; empty when the system has no metrics or it cannot be made.
class MetricDirectory {
public:
    MetricDirectory() {
        std::error_code ec;
        std::string from;
        for (const char* dir : kSystemDirectories)
            if (fs::is_regular_file(fs::path(dir) / kMetricFiles[0].systemName, ec)) {
                from = dir;
                break;
            }
        if (from.empty()) return;
        fs::path temp = fs::temp_directory_path(ec);
        if (ec) temp = "/tmp";
        std::string pattern = (temp / "tarpa-afm-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) return;
        path_ = name.data();
        for (const MetricFile& f : kMetricFiles) {
            fs::path target = fs::path(from) / f.systemName;
            if (fs::is_regular_file(target, ec)) WriteLatin1Metrics(target, fs::path(path_) / f.toolkitName);
        }
    }
    ~MetricDirectory() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

void GivePostScriptFontMetrics(wxDC* dc) {
    if (!dc) return;
    auto* postScript = wxDynamicCast(dc->GetImpl(), wxPostScriptDCImpl);
    if (!postScript) return;
    auto* settings = wxDynamicCast(postScript->GetPrintData().GetNativeData(), wxPostScriptPrintNativeData);
    if (!settings || !settings->GetFontMetricPath().empty()) return;
    // Constructed only when control first gets here, so other kinds of context never create a
    // directory; a failed attempt is not repeated in this process.
    static MetricDirectory directory;
    if (!directory.Path().empty()) settings->SetFontMetricPath(FileNameToWx(directory.Path()));
}
