/*
 * Keeps themes as lists in a folder, where a line of a ".llt" favourites list is an ID that leads
 * to a ".zld" data file and a ".bmp" picture. Operations check names first, then look at the
 * folder anew, mostly through a FolderIndex. Readers join list, data and picture into Favourite
 * values; editors read a whole list, change its lines and write it back. Line positions tie the
 * two together: they count from 0 and include lines that yield no link. New link files are written
 * before the list that names them, and they stay when a line or theme is removed.
 */
#include "themes/themestorage.h"

#include "common/atomicfile.h"
#include "common/filenames.h"
#include "common/inifile.h"
#include "common/textfile.h"
#include "common/windows1252.h"
#include "themes/folderindex.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <map>
#include <utility>

namespace zoobrix {
namespace {

constexpr std::string_view listExtension = ".llt";
constexpr std::string_view linkDataExtension = ".zld";
constexpr std::string_view pictureExtension = ".bmp";
// A first line holding this text marks a list of the form "shop.bmp=URL", which readLinkList
// converts to bare IDs before reading on.
constexpr std::string_view legacyMarker = ".bmp=";

// The order in which each operation handles the files of a theme.
constexpr std::array<std::string_view, 3> createOrder = {".zou", ".zvu", ".zpu"};
constexpr std::array<std::string_view, 4> copyOrder = {".llt", ".zpu", ".zou", ".zvu"};
constexpr std::array<std::string_view, 4> mergeOrder = {".llt", ".zou", ".zvu", ".zpu"};
constexpr std::array<std::string_view, 4> deleteOrder = {".llt", ".zou", ".zvu", ".zpu"};

std::string fileName(std::string_view base, std::string_view extension)
{
    std::string name(base);
    name += extension;
    return name;
}

// Windows-1252 and UTF-8 agree on bytes below 0x80, so a line made of such bytes can be used
// without conversion.
bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// Walks the lines of a text file's bytes one by one, by the same rules as splitLines (CR, LF or
// CR LF end a line, a trailing ending adds no line, a NUL ends reading), without holding them all:
// a favourites list may be very long. Each line is handed over in UTF-8; onLine returns false to stop.
template <typename OnLine> void forEachLine(std::string_view bytes, OnLine&& onLine)
{
    // Without a NUL, find gives npos and substr keeps all the bytes.
    bytes = bytes.substr(0, bytes.find('\0'));
    std::size_t start = 0;
    std::string line;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        const std::string_view raw =
            bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        line = isAscii(raw) ? std::string(raw) : windows1252ToUtf8(raw);
        if (!onLine(line) || end == std::string_view::npos) {
            return;
        }
        start = end + 1;
        // In "a\r\nb" the CR is at 1 and start becomes 2, where the LF is stepped over; otherwise
        // an empty line would appear between "a" and "b". Two LFs in a row do give an empty line,
        // which counts as a position.
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') {
            ++start;
        }
    }
}

// A decimal integer as the link data stores it; nothing when the text is not one.
std::optional<std::int32_t> parseInteger(std::string_view text)
{
    // from_chars accepts no leading "+", so it is taken off here. "+-5" would then pass as -5 and
    // is refused.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12px" stops after two characters and gives nothing, as does
    // a number that does not fit 32 bits.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Gives -1 for a missing key and for text that is no integer, so a caller cannot tell these from a
// stored -1.
std::int32_t readInteger(const IniFile& ini, std::string_view key)
{
    const std::optional<std::string> text = ini.value(ThemeStorage::linkSection, key);
    return text ? parseInteger(*text).value_or(-1) : -1;
}

// Builds the ID from local time: the year in four digits, then month, day, hour, minute and second
// in two each. Times within the same second give the same ID, which newLinkIdIn has to sort out.
std::string formatLinkId(std::chrono::system_clock::time_point time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    // UTC stands in when local time cannot be had; if that fails too, the fields are zeroed so
    // that nothing half filled is printed.
    if (localtime_r(&seconds, &local) == nullptr && gmtime_r(&seconds, &local) == nullptr) {
        local = std::tm{};
    }
    std::array<char, 64> text{};
    // tm_year counts from 1900 and tm_mon from 0, hence the additions: 99 and 4 print as "199905".
    std::snprintf(text.data(), text.size(), "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text.data();
}

// Starts at the given time and moves on until neither link file exists for the ID. It knows only
// what index holds, so a caller that writes link files must add them to the index before asking it
// for another ID.
std::string newLinkIdIn(const FolderIndex& index, std::chrono::system_clock::time_point time)
{
    // Link files are never deleted, so an ID whose files exist is taken; the next second may be free.
    while (true) {
        std::string id = formatLinkId(time);
        if (!index.contains(fileName(id, linkDataExtension)) &&
            !index.contains(fileName(id, pictureExtension))) {
            return id;
        }
        time += std::chrono::seconds(1);
    }
}

bool isDirectory(const std::filesystem::path& path)
{
    // symlink_status does not follow links, so a link to a folder is not taken for a directory,
    // and deleteTheme removes the link itself.
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::symlink_status(path, ec));
}

// A link's data and picture, before the ID of the line that named it is filled in.
std::optional<Favourite> loadLink(const std::filesystem::path& linkData, const std::filesystem::path& picture)
{
    std::error_code ec;
    // The size is checked before loading, so that an oversized file is never read into memory. A
    // file whose size cannot be had ends here as well.
    const std::uintmax_t size = std::filesystem::file_size(linkData, ec);
    if (ec || size > ThemeStorage::maxLinkDataBytes) {
        return std::nullopt;
    }
    const IniFile ini = IniFile::load(linkData);
    if (!ini.loaded()) {
        return std::nullopt;
    }
    Favourite link;
    link.record.URL = ini.readString(ThemeStorage::linkSection, "URL");
    link.record.Hint = ini.readString(ThemeStorage::linkSection, "Hint");
    link.record.Beschrijving = ini.readString(ThemeStorage::linkSection, "Beschrijving");
    link.record.hoogte = readInteger(ini, "hoogte");
    link.record.breedte = readInteger(ini, "breedte");
    // A link needs both parts: when the picture cannot be read, the data already read is dropped.
    std::optional<Bitmap> bitmap = readBmpFile(picture);
    if (!bitmap) {
        return std::nullopt;
    }
    link.picture = std::move(*bitmap);
    return link;
}

} // namespace

// A clock that was not set is replaced by the system clock; passing one in lets the caller decide
// the IDs that new links get.
ThemeStorage::ThemeStorage(std::filesystem::path themesFolder, std::filesystem::path downloadsFolder,
                           Clock clock)
    : m_themesFolder(std::move(themesFolder)), m_downloadsFolder(std::move(downloadsFolder)),
      m_clock(clock ? std::move(clock) : Clock(std::chrono::system_clock::now))
{}

// A theme is listed because of its ".llt" file alone; its other files without that list do not
// make it appear. The names keep the order in which listFileNames gives them.
std::vector<std::string> ThemeStorage::listThemes() const
{
    std::vector<std::string> themes;
    for (std::string& name : listFileNames(m_themesFolder)) {
        if (name.size() < listExtension.size() ||
            !equalsNoCase(std::string_view(name).substr(name.size() - listExtension.size()), listExtension)) {
            continue;
        }
        if (const std::size_t at = name.find(listExtension); at != std::string::npos) {
            name.erase(at, listExtension.size());
        }
        themes.push_back(std::move(name));
    }
    return themes;
}

// Lists the folder again on each call and compares without regard to letter case, so "Zoo" is
// found when "zoo" exists.
bool ThemeStorage::themeExists(std::string_view name) const
{
    const std::vector<std::string> themes = listThemes();
    return std::any_of(themes.begin(), themes.end(),
                       [name](const std::string& t) { return equalsNoCase(t, name); });
}

std::string ThemeStorage::firstThemeName() const
{
    const std::vector<std::string> themes = listThemes();
    return themes.empty() ? std::string(noThemeName) : themes.front();
}

// The ID becomes part of two paths, so it must be a valid file name before anything is looked up.
// Both files must be found, and the record takes its ID from the argument, not from the key stored
// in the data file.
std::optional<Favourite> ThemeStorage::readLink(const FolderIndex& index, const std::string& id) const
{
    if (!isValidFileName(id)) {
        return std::nullopt;
    }
    const std::optional<std::filesystem::path> linkData = index.find(fileName(id, linkDataExtension));
    const std::optional<std::filesystem::path> picture = index.find(fileName(id, pictureExtension));
    if (!linkData || !picture) {
        return std::nullopt;
    }
    std::optional<Favourite> link = loadLink(*linkData, *picture);
    if (link) {
        link->record.ID = id;
        link->record.pictureFile = fileName(id, pictureExtension);
    }
    return link;
}

// An invalid name or an unreadable list gives an empty result with listExists false; a list that
// is merely empty sets it to true. Lines whose link cannot be loaded are passed over, so fewer
// favourites than lines may come back.
LinkList ThemeStorage::readLinkList(std::string_view theme, std::size_t maxLinks) const
{
    LinkList result;
    if (!isValidFileName(theme)) {
        return result;
    }
    const std::string listName = fileName(theme, listExtension);
    std::optional<FolderIndex> index(std::in_place, m_themesFolder);
    std::optional<std::filesystem::path> listPath = index->find(listName);
    std::optional<std::string> bytes = listPath ? readFileBytes(*listPath) : std::nullopt;
    if (!bytes) {
        return result;
    }

    bool legacy = false;
    // Only the first line decides on the form of the list; returning false ends the walk after it.
    forEachLine(*bytes, [&legacy](const std::string& first) {
        legacy = containsNoCase(first, legacyMarker);
        return false;
    });
    if (legacy) {
        static_cast<void>(convertLegacyLinkList(theme));
        // The conversion may have written new ".zld" files that the old index does not know, so
        // the folder is indexed again before the list and its links are looked up.
        index.emplace(m_themesFolder);
        listPath = index->find(listName);
        bytes = listPath ? readFileBytes(*listPath) : std::nullopt;
        if (!bytes) {
            return result;
        }
    }
    result.listExists = true;

    // A list may name one link many times: each pair of link files is read once per call.
    std::map<std::pair<std::filesystem::path, std::filesystem::path>, std::optional<Favourite>> loaded;
    std::size_t line = 0;
    forEachLine(*bytes, [&](const std::string& id) {
        if (result.favourites.size() >= maxLinks) {
            return false;
        }
        const std::size_t thisLine = line++;
        if (!isValidFileName(id)) {
            return true;
        }
        const std::optional<std::filesystem::path> linkData = index->find(fileName(id, linkDataExtension));
        const std::optional<std::filesystem::path> picture = index->find(fileName(id, pictureExtension));
        if (!linkData || !picture) {
            return true;
        }
        // The entry starts out empty and stays so if loading fails, so a broken link that is named
        // often is also tried just once.
        auto [it, isNew] = loaded.try_emplace({*linkData, *picture});
        if (isNew) {
            it->second = loadLink(*linkData, *picture);
        }
        if (it->second) {
            // A copy, because the cached link may serve further lines, while the ID, picture name
            // and line number belong to this one.
            Favourite link = *it->second;
            link.record.ID = id;
            link.record.pictureFile = fileName(id, pictureExtension);
            link.line = thisLine;
            result.favourites.push_back(std::move(link));
        }
        // Ends the walk as soon as the limit is reached, leaving the rest of a long list unread.
        // The check at the top is what stops a call with maxLinks 0.
        return result.favourites.size() < maxLinks;
    });
    return result;
}

// Finds the line at position, counted as in readLinkList, and loads just that link. A position
// past the end gives nothing, and so does a line whose link cannot be loaded. Lists of the ".bmp="
// form are not converted here.
std::optional<Favourite> ThemeStorage::readLinkAt(std::string_view theme, std::size_t position) const
{
    if (!isValidFileName(theme)) {
        return std::nullopt;
    }
    const FolderIndex index(m_themesFolder);
    const std::optional<std::filesystem::path> listPath = index.find(fileName(theme, listExtension));
    const std::optional<std::string> bytes = listPath ? readFileBytes(*listPath) : std::nullopt;
    if (!bytes) {
        return std::nullopt;
    }
    std::optional<std::string> id;
    std::size_t line = 0;
    forEachLine(*bytes, [&](const std::string& text) {
        if (line++ == position) {
            id = text;
            return false;
        }
        return true;
    });
    std::optional<Favourite> link = id ? readLink(index, *id) : std::nullopt;
    if (link) {
        link->line = position;
    }
    return link;
}

// Reserves nothing: until link files with this ID exist, another call within the same second gives
// the same ID.
std::string ThemeStorage::newLinkId() const
{
    return newLinkIdIn(FolderIndex(m_themesFolder), m_clock());
}

// Indexes the folder for this one write; callers with several writes share one index through
// writeLinkDataIn.
bool ThemeStorage::writeLinkData(std::string_view id, const LinkRecord& record) const
{
    if (m_themesFolder.empty()) {
        return false;
    }
    FolderIndex index(m_themesFolder);
    return writeLinkDataIn(index, id, record);
}

// Starts from an empty IniFile instead of the data on disk, unlike updateLinkData. The id argument
// is what gets stored; record.ID is not looked at.
bool ThemeStorage::writeLinkDataIn(FolderIndex& index, std::string_view id, const LinkRecord& record) const
{
    if (!isValidFileName(id)) {
        return false;
    }
    IniFile ini;
    ini.setValue(linkSection, "URL", record.URL);
    ini.setValue(linkSection, "ID", id);
    ini.setValue(linkSection, "Hint", record.Hint);
    // Written empty whatever the record holds; updateLinkData does the same.
    ini.setValue(linkSection, "Beschrijving", "");
    ini.setValue(linkSection, "hoogte", std::to_string(record.hoogte));
    ini.setValue(linkSection, "breedte", std::to_string(record.breedte));
    const std::string name = fileName(id, linkDataExtension);
    if (!ini.save(index.resolve(name))) {
        return false;
    }
    // Keeps the index in step with the folder, so that later lookups through it find the new file.
    // A failed save adds nothing.
    index.add(name);
    return true;
}

// Loads the present data and sets five keys in it; the "ID" key is not among them. The picture and
// the lists are left alone.
bool ThemeStorage::updateLinkData(std::string_view id, std::string_view url, std::string_view hint,
                                  std::int32_t hoogte, std::int32_t breedte) const
{
    if (m_themesFolder.empty() || !isValidFileName(id)) {
        return false;
    }
    const std::filesystem::path path = resolveNoCase(m_themesFolder, fileName(id, linkDataExtension));
    std::error_code ec;
    // If the size cannot be read, file_size returns the largest possible value, so that case is
    // refused here too.
    if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > maxLinkDataBytes) {
        return false; // damaged: rewriting it would mean loading it whole
    }
    IniFile ini = IniFile::load(path);
    ini.setValue(linkSection, "URL", url);
    ini.setValue(linkSection, "Hint", hint);
    ini.setValue(linkSection, "Beschrijving", "");
    ini.setValue(linkSection, "hoogte", std::to_string(hoogte));
    ini.setValue(linkSection, "breedte", std::to_string(breedte));
    return ini.save(path);
}

// Works in the order picture, link data, list, so the list names the link only once both its files
// are written. A theme without a list gets one with this single line. Returns the new ID, or
// nothing after a failure.
std::optional<std::string> ThemeStorage::appendLink(std::string_view theme, const Bitmap& picture,
                                                    std::string_view url, std::string_view hint,
                                                    std::int32_t hoogte, std::int32_t breedte) const
{
    if (m_themesFolder.empty() || !isValidFileName(theme)) {
        return std::nullopt;
    }
    FolderIndex index(m_themesFolder);
    const std::string listName = fileName(theme, listExtension);
    std::vector<std::string> lines;
    if (const std::optional<std::filesystem::path> listPath = index.find(listName)) {
        std::optional<std::vector<std::string>> existing = readTextLines(*listPath);
        if (!existing) {
            return std::nullopt; // writing now would lose the favourites it holds
        }
        lines = std::move(*existing);
    }

    std::string id = newLinkIdIn(index, m_clock());
    const std::string pictureName = fileName(id, pictureExtension);
    const std::filesystem::path picturePath = index.resolve(pictureName);
    if (!writeBmpFile(picturePath, picture)) {
        return std::nullopt;
    }
    index.add(pictureName);

    LinkRecord record;
    record.URL = url;
    record.Hint = hint;
    record.hoogte = hoogte;
    record.breedte = breedte;
    // Undoes the files written so far, so that a failed append leaves no link files that no list
    // names. Errors while removing are ignored, as the append has failed anyway.
    const auto removeNewFiles = [&](bool linkDataToo) {
        std::error_code ec;
        std::filesystem::remove(picturePath, ec);
        if (linkDataToo) {
            std::filesystem::remove(index.resolve(fileName(id, linkDataExtension)), ec);
        }
    };
    if (!writeLinkDataIn(index, id, record)) {
        removeNewFiles(false);
        return std::nullopt;
    }
    lines.push_back(id);
    if (!writeTextLines(index.resolve(listName), lines)) {
        removeNewFiles(true);
        return std::nullopt;
    }
    return id;
}

// Takes out one line and leaves the link's files, since other lists or other lines may name the
// same ID. With expectedId, the line must still hold that ID, which guards against a list that
// changed after the caller read it.
bool ThemeStorage::removeLinkAt(std::string_view theme, std::size_t position,
                                std::optional<std::string_view> expectedId) const
{
    if (m_themesFolder.empty() || !isValidFileName(theme)) {
        return false;
    }
    const std::optional<std::filesystem::path> path =
        findNoCase(m_themesFolder, fileName(theme, listExtension));
    std::optional<std::vector<std::string>> lines = path ? readTextLines(*path) : std::nullopt;
    // The range test comes first, as the ID comparison indexes the list.
    if (!lines || position >= lines->size() || (expectedId && (*lines)[position] != *expectedId)) {
        return false;
    }
    lines->erase(lines->begin() + static_cast<std::ptrdiff_t>(position));
    return writeTextLines(*path, *lines);
}

// Swaps a line with the one after it. For the last line, say position 2 of 3, the second position
// is 3 and the call is refused.
bool ThemeStorage::swapLinks(std::string_view theme, std::size_t position) const
{
    return swapLinkLines(theme, position, position + 1);
}

// Both positions must lie in the list and, if expectedIds is given, both lines must still hold
// those IDs; otherwise nothing is written. The link files play no part, as the order lives in the
// list alone.
bool ThemeStorage::swapLinkLines(
    std::string_view theme, std::size_t first, std::size_t second,
    std::optional<std::pair<std::string_view, std::string_view>> expectedIds) const
{
    if (m_themesFolder.empty() || !isValidFileName(theme)) {
        return false;
    }
    const std::optional<std::filesystem::path> path =
        findNoCase(m_themesFolder, fileName(theme, listExtension));
    std::optional<std::vector<std::string>> lines = path ? readTextLines(*path) : std::nullopt;
    if (!lines || first >= lines->size() || second >= lines->size() ||
        (expectedIds && ((*lines)[first] != expectedIds->first || (*lines)[second] != expectedIds->second))) {
        return false;
    }
    std::swap((*lines)[first], (*lines)[second]);
    return writeTextLines(*path, *lines);
}

// Turns "shop.bmp=URL" into the line "shop" and a "shop.zld" that holds the URL. Converted lines
// normally have no "=" left, so they are kept as they are if the list is converted again. Lines
// keep their positions.
bool ThemeStorage::convertLegacyLinkList(std::string_view theme) const
{
    if (!isValidFileName(theme)) {
        return false;
    }
    FolderIndex index(m_themesFolder);
    const std::optional<std::filesystem::path> path = index.find(fileName(theme, listExtension));
    std::optional<std::vector<std::string>> lines = path ? readTextLines(*path) : std::nullopt;
    if (!lines) {
        return false;
    }
    for (std::string& line : *lines) {
        // The first "=" splits the line, so further ones stay in the URL: "a.bmp=u?x=1" gives the
        // URL "u?x=1".
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue; // not a legacy entry (an ID line, an empty line): kept as it is
        }
        std::string name = line.substr(0, equals);
        LinkRecord record;
        record.URL = line.substr(equals + 1);
        if (const std::size_t bmp = name.find(pictureExtension); bmp != std::string::npos) {
            name.erase(bmp, pictureExtension.size());
        }
        // A name that cannot be a file name gets no link data; its line is then skipped on reading.
        static_cast<void>(writeLinkDataIn(index, name, record));
        line = std::move(name);
    }
    // The list goes last, after the link data its new lines refer to.
    return writeTextLines(*path, *lines);
}

// Does not check whether the theme exists: its lists would be replaced by empty ones, so ask
// themeExists first if they must be kept.
bool ThemeStorage::createTheme(std::string_view name) const
{
    if (m_themesFolder.empty() || !isValidFileName(name)) {
        return false;
    }
    const FolderIndex index(m_themesFolder);
    if (!writeTextLines(index.resolve(fileName(name, listExtension)), {})) {
        return false;
    }
    // The favourites list alone decides the result, because it is what makes a theme exist for
    // listThemes; the three URL lists are written as far as possible.
    for (std::string_view extension : createOrder) {
        static_cast<void>(writeTextLines(index.resolve(fileName(name, extension)), {}));
    }
    return true;
}

// First writes an empty favourites list for the new name into the downloads folder, and the result
// tells only whether that worked. The lists are then copied within the themes folder. Link files
// are not copied: both themes name the same IDs and so share their data and pictures.
bool ThemeStorage::copyTheme(std::string_view from, std::string_view to) const
{
    if (m_themesFolder.empty() || m_downloadsFolder.empty() || !isValidFileName(to) ||
        !writeTextLines(resolveNoCase(m_downloadsFolder, fileName(to, listExtension)), {})) {
        return false;
    }
    if (!isValidFileName(from)) {
        return true;
    }
    const FolderIndex index(m_themesFolder);
    for (std::string_view extension : copyOrder) {
        const std::optional<std::filesystem::path> source = index.find(fileName(from, extension));
        const std::optional<std::vector<std::string>> lines = source ? readTextLines(*source) : std::nullopt;
        // A list that is missing or unreadable in the source is passed over, which leaves a file
        // of that kind under the new name untouched.
        if (lines) {
            static_cast<void>(writeTextLines(index.resolve(fileName(to, extension)), *lines));
        }
    }
    return true;
}

// Appends each list of from to the same list of into: 2 lines and 3 lines make 5, with duplicates
// kept. A kind of list that either theme lacks is left out, so no new file is made. The theme from
// stays as it is.
void ThemeStorage::mergeTheme(std::string_view into, std::string_view from) const
{
    if (!isValidFileName(into) || !isValidFileName(from)) {
        return;
    }
    const FolderIndex index(m_themesFolder);
    for (std::string_view extension : mergeOrder) {
        const std::optional<std::filesystem::path> target = index.find(fileName(into, extension));
        const std::optional<std::filesystem::path> other = index.find(fileName(from, extension));
        if (!target || !other) {
            continue;
        }
        std::optional<std::vector<std::string>> lines = readTextLines(*target);
        const std::optional<std::vector<std::string>> added = readTextLines(*other);
        // Both lists must be read in full before writing; going on without the target's own lines
        // would lose them.
        if (!lines || !added) {
            continue;
        }
        lines->insert(lines->end(), added->begin(), added->end());
        static_cast<void>(writeTextLines(*target, *lines));
    }
}

// Removes the theme's four lists but not the link files, which a theme made by copyTheme may still
// name. Files that are missing or cannot be removed are passed over without a report.
void ThemeStorage::deleteTheme(std::string_view name) const
{
    if (!isValidFileName(name)) {
        return;
    }
    const FolderIndex index(m_themesFolder);
    for (std::string_view extension : deleteOrder) {
        const std::optional<std::filesystem::path> path = index.find(fileName(name, extension));
        // filesystem::remove also deletes an empty folder, so a folder that happens to bear such a
        // name is left out here.
        if (path && !isDirectory(*path)) {
            std::error_code ec;
            std::filesystem::remove(*path, ec);
        }
    }
}

} // namespace zoobrix
