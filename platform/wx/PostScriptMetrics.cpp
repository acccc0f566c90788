/*
 * Builds a temporary directory of symbolic links to the system's metric files and enters its path
 * in a PostScript context's print settings. The directory is made once, by the first context that
 * needs it, and later ones share it. Its destructor removes it at normal process exit.
 */
#include "platform/wx/PostScriptMetrics.h"

#include <stdlib.h>
#include <wx/dc.h>
#include <wx/generic/dcpsg.h>
#include <wx/generic/prntdlgg.h>

#include <filesystem>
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

// Where distributions install the metrics of the URW base fonts.
const char* const kSystemDirectories[] = {"/usr/share/fonts/type1/urw-base35", "/usr/share/fonts/urw-base35"};

// The private directory, made at the first print and removed when the
// process ends; empty when the system has no metrics or it cannot be made.
class MetricDirectory {
public:
    MetricDirectory() {
        std::error_code ec;
        std::string from;
        // The first table entry serves as the probe: the first directory holding that file
        // supplies all the links.
        for (const char* dir : kSystemDirectories)
            if (fs::is_regular_file(fs::path(dir) / kMetricFiles[0].systemName, ec)) {
                from = dir;
                break;
            }
        if (from.empty()) return;
        fs::path temp = fs::temp_directory_path(ec);
        if (ec) temp = "/tmp";
        std::string pattern = (temp / "tarpa-afm-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so it needs a writable, NUL-terminated
        // copy, and the real name is read back from that buffer.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) return;
        // Set only once the directory exists, so an empty path tells both the destructor and the
        // caller that there is none.
        path_ = name.data();
        for (const MetricFile& f : kMetricFiles) {
            fs::path target = fs::path(from) / f.systemName;
            // A file that is absent or cannot be linked is skipped without giving up the others.
            if (fs::is_regular_file(target, ec)) fs::create_symlink(target, fs::path(path_) / f.toolkitName, ec);
        }
    }
    ~MetricDirectory() {
        std::error_code ec;
        // remove_all deletes the links themselves and does not follow them, so the system's metric
        // files stay.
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
