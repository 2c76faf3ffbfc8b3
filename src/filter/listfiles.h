#pragma once

#include "filter/entrylist.h"
#include "filter/filestamp.h"
#include "filter/listentries.h"
#include "filter/urllistkind.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

class CompiledIndex;

// The active theme's list files: the whitelist (theme + ".zvu"), the blacklist (".zou") and the pop-up
// list (".zpu") in the themes folder, Windows-1252 text with an entry on each line. Finds them (the exact
// spelling first, then without regard to case), reads them and saves lists to them atomically.
class ListFiles
{
public:
    static constexpr std::size_t listCount = urlListCount;

    // The folder and theme name are read at every use; the caller keeps them alive.
    ListFiles(const std::filesystem::path& themesFolder, const std::string& activeTheme);

    const std::filesystem::path& folder() const { return m_themesFolder; }
    const std::string& theme() const { return m_activeTheme; }

    // The file name of a theme's list: the theme's name followed by ".zvu", ".zou" or ".zpu".
    static std::string fileName(std::string_view theme, UrlListKind kind);

    // Where the active theme's file of a list lies (it may not exist), with its stamp now. Nothing when
    // the theme's name cannot name a file (logged).
    std::optional<std::filesystem::path> locate(UrlListKind kind, FileStamp& stamp);

    // The entries of a list file, in ascending order (letter case ignored; a file out of order is sorted).
    // False, with entries empty, when the file cannot be read (logged).
    static bool read(const std::filesystem::path& file, EntryList& entries);

    enum class Saved
    {
        written,   // the file holds the list now (written, or holding exactly its bytes already)
        leftAlone, // another program replaced the file since it was read: kept for the next load
        failed     // the file could not be written (logged)
    };
    // Writes a list in its present order to the active theme's file and records the file's stamp in
    // list. A list not changed here is not written over its file when another program replaced that file
    // since it was read, nor is a file rewritten that holds exactly what would be written. base: the index
    // the list may read its texts from (its pages are let go after the texts were read).
    Saved save(UrlListKind kind, ListEntries::List& list, const CompiledIndex* base);

private:
    const std::filesystem::path& m_themesFolder;
    const std::string& m_activeTheme;

    // Where names were last looked up without regard to case, so an unchanged folder needs no listing.
    std::filesystem::path m_resolvedFolder;
    std::string m_resolvedTheme;
    FileStamp m_resolvedFolderStamp;
    std::array<std::filesystem::path, listCount> m_resolvedPaths;
};

} // namespace zoobrix
