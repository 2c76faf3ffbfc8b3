#pragma once

#include "themes/bitmap.h"
#include "themes/linkrecord.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zoobrix {

class FolderIndex;

// A favourite as read from the themes folder: its data, its picture and the zero-based line of the
// favourites list that named it (lines that could not be read take no favourite, so the n-th favourite
// need not come from the n-th line).
struct Favourite
{
    LinkRecord record;
    Bitmap picture;
    std::size_t line = 0;
};

// The favourites of a theme, and whether its favourites list exists at all.
struct LinkList
{
    bool listExists = false;
    std::vector<Favourite> favourites;
};

// The files of the themes in the themes folder.
//
// A theme N is the favourites list "N.llt" (one link ID per line) with the URL lists "N.zvu",
// "N.zou" and "N.zpu". A link ID names the link data "ID.zld" (INI, section "LinkProp") and the
// picture "ID.bmp"; link files are shared by every theme that names them and are never deleted.
// Text files are Windows-1252 with CR LF line ends on disk and UTF-8 in memory.
//
// Names that differ only in letter case name the same files, as on Windows. Theme names and IDs
// that cannot stand as file names (paths, "..", empty) are never used to open, write or delete a
// file: nothing is ever written outside the themes and downloads folders. An empty folder path means
// there is no such folder (the program has no data folder), not the current folder: nothing is read
// from it or written to it, reads find nothing and writes fail. Each operation reads the files afresh;
// nothing is cached between calls.
class ThemeStorage
{
public:
    // The present time; tests pass their own.
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::string_view noThemeName = "Geen thema aanwezig";
    static constexpr std::string_view linkSection = "LinkProp";
    // Link data files larger than this are taken as damaged: the link is left out.
    static constexpr std::uintmax_t maxLinkDataBytes = 16u * 1024u * 1024u;

    ThemeStorage(std::filesystem::path themesFolder, std::filesystem::path downloadsFolder,
                 Clock clock = std::chrono::system_clock::now);

    const std::filesystem::path& themesFolder() const { return m_themesFolder; }

    // The theme names: every file of the themes folder whose name ends in ".llt" in any letter case,
    // in listing order, each with its first ".llt" (exact case) removed; so "X.LLT" is listed as
    // "X.LLT". Empty when the folder cannot be listed.
    std::vector<std::string> listThemes() const;
    // Whether listThemes holds name, letter case ignored.
    bool themeExists(std::string_view name) const;
    // The first theme name, or "Geen thema aanwezig" when there is none.
    std::string firstThemeName() const;

    // The favourites of a theme in list order. A legacy list (first line holding ".bmp=", any case) is
    // converted first. Lines without link data or without a readable picture are left out and stay in
    // the file. Reading stops after maxLinks favourites.
    LinkList readLinkList(std::string_view theme,
                          std::size_t maxLinks = std::numeric_limits<std::size_t>::max()) const;
    // The favourite on the zero-based line position of the list; nothing when the list, the line, its
    // link data or its picture is missing or cannot be read. No legacy check.
    std::optional<Favourite> readLinkAt(std::string_view theme, std::size_t position) const;

    // A new link ID: the local time "yyyymmddhhmmss", stepped on by whole seconds until no link file
    // of that ID (".zld" or ".bmp", any case) exists.
    std::string newLinkId() const;

    // Creates or replaces the link data of id: "URL", "ID", "Hint", "Beschrijving" (empty), "hoogte",
    // "breedte" in section "LinkProp". False when id is no file name or the file cannot be written.
    bool writeLinkData(std::string_view id, const LinkRecord& record) const;
    // Writes "URL", "Hint", "Beschrijving" (empty), "hoogte" and "breedte" into the link data of id,
    // keeping the rest of the file.
    bool updateLinkData(std::string_view id, std::string_view url, std::string_view hint, std::int32_t hoogte,
                        std::int32_t breedte) const;

    // Stores a new favourite at the end of the theme (creating its list when there is none): picture, link
    // data, then the list line, so that a save cut short never leaves a line without its files. Returns the
    // new ID; nothing when any of them cannot be written (the list is then unchanged and the new files are
    // removed again).
    std::optional<std::string> appendLink(std::string_view theme, const Bitmap& picture, std::string_view url,
                                          std::string_view hint, std::int32_t hoogte,
                                          std::int32_t breedte) const;
    // Removes the line at position from the favourites list; link files stay. False when the list is
    // missing, the position is outside it, the line is not expectedId (when given: the list changed since it
    // was read) or the list cannot be written.
    bool removeLinkAt(std::string_view theme, std::size_t position,
                      std::optional<std::string_view> expectedId = std::nullopt) const;
    // Exchanges the lines at position and position + 1. False as for removeLinkAt.
    bool swapLinks(std::string_view theme, std::size_t position) const;
    // Exchanges the lines at first and second, which need not be neighbours. False as for removeLinkAt
    // (either position outside the list, or either line not the ID expected there).
    bool swapLinkLines(
        std::string_view theme, std::size_t first, std::size_t second,
        std::optional<std::pair<std::string_view, std::string_view>> expectedIds = std::nullopt) const;

    // Rewrites a legacy favourites list ("name.bmp=address" lines): each line becomes the name, with
    // its first ".bmp" (exact case) removed, and gets link data with that address. False when the list
    // is missing or cannot be written.
    bool convertLegacyLinkList(std::string_view theme) const;

    // Writes the four files of an empty theme; existing files of that name are emptied. False, with
    // nothing written, when the name is no file name or the favourites list cannot be written.
    bool createTheme(std::string_view name) const;
    // Copies the favourites list and the URL lists of from to to. False when to is no file name
    // (checked by writing an empty to + ".llt" in the downloads folder, which is left there).
    bool copyTheme(std::string_view from, std::string_view to) const;
    // Appends each list of from to the same list of into; a kind missing on either side is skipped.
    void mergeTheme(std::string_view into, std::string_view from) const;
    // Deletes the favourites list and the URL lists of a theme; link files stay.
    void deleteTheme(std::string_view name) const;

private:
    std::optional<Favourite> readLink(const FolderIndex& index, const std::string& id) const;
    bool writeLinkDataIn(FolderIndex& index, std::string_view id, const LinkRecord& record) const;

    std::filesystem::path m_themesFolder;
    std::filesystem::path m_downloadsFolder;
    Clock m_clock;
};

} // namespace zoobrix
