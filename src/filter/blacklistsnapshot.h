#pragma once

#include "common/programsettings.h"
#include "filter/filestamp.h"
#include "filter/filterrules.h"
#include "filter/indexedlists.h"
#include "filter/urllists.h"
#include "profiles/userprofile.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zoobrix {

// The blacklist as the engine's web processes apply it to the pictures, scripts, frames' resources and
// requests of a page: the settings the blacklist rule reads and copies of the whitelist and the
// blacklist. The browser writes it after every change of the lists, the profile or the filter switch
// and then tells the web processes to read it again; the web-process extension reads it.
//
// On disk the snapshot is two files in one folder. Beside the snapshot file lies the compiled index of
// the lists ("<stem>.index", CompiledIndex), which every process maps and reads where it lies: the browser
// builds it when the lists are loaded (UrlLists::setIndexFile) and it is rewritten only for a whole new
// set of lists. The snapshot file itself is small: it holds the settings as UTF-8 lines "key=value"
// (values escaped: "\\", "\n", "\r", "\0"), beginning with the line "ZoobrixBlacklistSnapshot 2" and
// ending with the line "End": the filter switch, "Kindonvriendelijk", the three configured hosts, the
// data folder, the index file's name ("Index") and generation ("Generation"), and the changes made to
// the lists since that index was built ("Change=" the list's digit, "+" added or "-" removed, and the
// entry), in order. Both files are replaced atomically, the index first.
//
// A missing, damaged, truncated or foreign snapshot or index refuses nothing: the navigation gate still
// judges every page and frame. A snapshot that names another generation than the index found beside it
// (the index was just replaced) leaves the snapshot read before in force until the next refresh.
class BlacklistSnapshot
{
public:
    // Writes the snapshot of the lists and settings as they are now. filterOn false (the parents switched
    // the filter off) makes the snapshot refuse nothing. Returns false when a file cannot be written,
    // and, with nothing written, when file names no folder (a bare file name or an empty path).
    // The browser's half (blacklistsnapshotwriter.cpp, in zoobrix_blacklistsnapshot): the web processes
    // link only the reading half (zoobrix_blacklistsnapshot_reader), without the index writer.
    static bool write(const std::filesystem::path& file, const UserProfile& profile,
                      const ProgramSettings& settings, const UrlLists& lists,
                      const std::filesystem::path& dataFolder, bool filterOn);

    explicit BlacklistSnapshot(std::filesystem::path file);
    BlacklistSnapshot(const BlacklistSnapshot&) = delete;
    BlacklistSnapshot& operator=(const BlacklistSnapshot&) = delete;

    // Reads the snapshot again when one of its files changed since the last read (the first call always
    // reads). Never throws. Returns whether a complete snapshot is in force afterwards.
    bool refresh();

    bool loaded() const { return m_loaded; }

    // Whether a request that a page makes for a resource (a picture, script, style sheet, media file, a
    // frame's document, a script's request) is refused: the blacklist rule blocks its address, judged as
    // inside a frame of pageAddress so that data: resources of an allowed page pass. Addresses of schemes
    // that are not web sites (file:, the engine's own resources) are left to the engine's own rules: the
    // local start page keeps its pictures. The whitelist rule is not applied, so allowed sites keep their
    // picture and script hosts. Never throws; refuses nothing while no snapshot is in force.
    bool refusesSubresource(std::string_view address, std::string_view pageAddress) const;

private:
    bool readSettings();
    void clear();

    std::filesystem::path m_file;
    std::filesystem::path m_folder;

    FileStamp m_stamp;
    bool m_settingsRead = false; // the snapshot file at m_stamp was read and is complete
    bool m_loaded = false;       // settings and lists are in force
    bool m_filterOn = false;
    bool m_indexReplaced = false; // the last read found an index of another generation than the settings'

    UserProfile m_profile;
    ProgramSettings m_settings;
    std::filesystem::path m_dataFolder;
    IndexedLists m_lists;
    FilterRules m_rules; // reads the members above
};

} // namespace zoobrix
