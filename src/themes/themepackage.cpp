/*
 * Moves themes in and out of the themes folder as sets of files. Exporting follows a theme's link
 * list to the files it names and zips them; unpacking reads an archive into a scratch folder first
 * and renames the files into place after the last entry was read; copying from the downloads
 * folder can give the theme a new name on the way. FolderIndex finds the files in a folder, so a
 * file that has just been put there is added to the index before later names are resolved. The
 * remaining functions derive a theme name from a package's file name or address and check names.
 */
#include "themes/themepackage.h"

#include "base/log.h"
#include "base/percentdecoding.h"
#include "common/atomicfile.h"
#include "common/filenames.h"
#include "common/textfile.h"
#include "platform/ziparchive.h"
#include "themes/bitmap.h"
#include "themes/folderindex.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <optional>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace zoobrix {

namespace {

// Each usable line of a .llt list is the base name of a picture and a link data file; the list
// itself and the URL lists are named after the theme.
constexpr std::string_view listExtension = ".llt";
constexpr std::string_view pictureExtension = ".bmp";
constexpr std::string_view linkDataExtension = ".zld";
constexpr std::array<std::string_view, 3> urlListExtensions = {".zou", ".zvu", ".zpu"};
// The number of characters before the package's file name in a download address.
constexpr std::size_t addressPrefixLength = 32;

// Changes the letters a to z and leaves other bytes as they are, whatever the locale, so UTF-8
// text stays intact and keeps its length.
std::string asciiUpper(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper;
}

std::string asciiLower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

// Text with its first occurrence of what (ASCII letter case ignored) and everything after it removed.
std::string cutAtNoCase(std::string_view text, std::string_view what)
{
    // Lowering the case does not change the length, so the position found in the lowered copy is
    // valid in text as well.
    const std::size_t at = asciiLower(text).find(asciiLower(what));
    return std::string(at == std::string::npos ? text : text.substr(0, at));
}

std::string withExtension(std::string_view base, std::string_view extension)
{
    std::string name(base);
    name += extension;
    return name;
}

bool hasControlCharacter(std::string_view name)
{
    return std::any_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, the bytes of a UTF-8 letter are negative and would pass as smaller
        // than 0x20 without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// The name an entry is stored under, without any folder part ("/" and "\" both separate folders); empty
// when it names no theme file.
std::string bareThemeFileName(std::string_view entryName)
{
    // The last separator of either kind counts: "a/b\c.bmp" gives "c.bmp", and "a/" leaves an
    // empty name, which is refused below.
    const std::size_t slash = entryName.find_last_of("/\\");
    const std::string_view bare = slash == std::string_view::npos ? entryName : entryName.substr(slash + 1);
    if (bare.empty() || bare == "." || bare == ".." || hasControlCharacter(bare) || !isValidFileName(bare)) {
        return {};
    }
    const std::string lower = asciiLower(bare);
    for (std::string_view extension : ThemePackage::themeFileExtensions) {
        // A name that is nothing but an extension, such as ".bmp", is refused. The lowered copy
        // serves the comparison alone, so the name returned keeps its letter case; the extensions
        // in the table must be lower case to match.
        if (lower.size() > extension.size() && lower.ends_with(extension)) {
            return std::string(bare);
        }
    }
    return {};
}

// A folder that nothing else uses, beside folder (in its parent, so on the same file system).
std::optional<std::filesystem::path> freshFolderBeside(const std::filesystem::path& folder)
{
    const std::filesystem::path clean = folder.lexically_normal();
    // A path that ends in a slash has no file name after normalising, so "/a/themes/" is taken
    // back to "/a/themes" and the pattern becomes "/a/.themes.unpack-XXXXXX".
    const std::filesystem::path base = clean.has_filename() ? clean : clean.parent_path();
    std::string pattern = (base.parent_path() / ("." + base.filename().string() + ".unpack-XXXXXX")).string();
    // mkdtemp replaces the X's in pattern itself, which therefore holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return std::nullopt;
    }
    return std::filesystem::path(pattern);
}

// Removes a folder with everything in it when it goes.
class ScratchFolder
{
public:
    explicit ScratchFolder(std::filesystem::path path) : m_path(std::move(path)) {}
    ~ScratchFolder()
    {
        std::error_code ec;
        // The form with an error code is used because an exception must not leave a destructor.
        std::filesystem::remove_all(m_path, ec);
        if (ec) {
            logWarning("cannot remove %s: %s", m_path.c_str(), ec.message().c_str());
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// An open file descriptor, closed when it goes.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    bool close()
    {
        const int fd = m_fd;
        // The descriptor is given up before closing, so the destructor does not close the same
        // number again, even when this close fails. The result matters to unpack(), as a write
        // error may show up only here.
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// write() may take fewer bytes than offered, so the rest is offered again until nothing is left; a
// call interrupted by a signal is repeated.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// Without a source nothing happens, and a failed copy is logged but not reported to the caller, so
// one bad file does not stop the others.
void copyTextFile(const std::optional<std::filesystem::path>& from, const std::filesystem::path& to)
{
    if (!from) {
        return;
    }
    const std::optional<std::vector<std::string>> lines = readTextLines(*from);
    if (!lines || !writeTextLines(to, *lines)) {
        logWarning("cannot copy %s to %s", from->c_str(), to.c_str());
    }
}

} // namespace

ThemePackage::ThemePackage(std::filesystem::path themesFolder, std::filesystem::path downloadsFolder)
    : m_themesFolder(std::move(themesFolder)), m_downloadsFolder(std::move(downloadsFolder))
{}

std::vector<std::filesystem::path> ThemePackage::collectPackageFiles(std::string_view theme) const
{
    std::vector<std::filesystem::path> files;
    if (m_themesFolder.empty() || !isValidFileName(theme)) {
        return files;
    }
    const FolderIndex index(m_themesFolder);
    const std::optional<std::filesystem::path> list = index.find(withExtension(theme, listExtension));
    if (list) {
        std::unordered_set<std::string> packed;
        for (const std::string& line : readTextLines(*list).value_or(std::vector<std::string>())) {
            // Names are compared in upper case, so of the lines "Cat" and "CAT" the second is
            // skipped and the files go into the package once.
            if (!isValidFileName(line) || !packed.insert(asciiUpper(line)).second) {
                continue;
            }
            for (std::string_view extension : {pictureExtension, linkDataExtension}) {
                if (const auto file = index.find(withExtension(line, extension))) {
                    files.push_back(*file);
                }
            }
        }
        files.push_back(*list);
    }
    // The URL lists are collected even when the theme has no link list.
    for (std::string_view extension : urlListExtensions) {
        if (const auto file = index.find(withExtension(theme, extension))) {
            files.push_back(*file);
        }
    }
    return files;
}

bool ThemePackage::exportTheme(std::string_view theme, const std::filesystem::path& target,
                               std::string* error) const
{
    std::vector<ZipSource> sources;
    for (const std::filesystem::path& file : collectPackageFiles(theme)) {
        std::string name = file.filename().string();
        // The theme's own files carry the theme's name as asked for, whatever their case on the disk.
        const std::string extension = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
        // If "Dieren" is asked for and the disk holds "DIEREN.LLT", both sides are equal in upper
        // case and the entry is named "Dieren.LLT": the base name as asked for, the extension as
        // on the disk.
        if (asciiUpper(name) == asciiUpper(withExtension(theme, extension))) {
            name = withExtension(theme, extension);
        }
        sources.push_back({std::move(name), file});
    }
    return writeZipArchive(target, sources, error);
}

// Until the archive has been read to its end, folder is left as it was: an early return reports an
// error, and the scratch folder goes with what was staged. After that, ok becomes true even if a
// single file could not be put in place; written lists the ones that were.
ThemePackage::UnpackResult ThemePackage::unpack(const std::filesystem::path& package,
                                                const std::filesystem::path& folder, const Limits& limits)
{
    UnpackResult result;
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        result.error = "there is no folder " + folder.string();
        return result;
    }
    std::unique_ptr<ZipReader> archive = ZipReader::open(package, &result.error);
    if (!archive) {
        return result;
    }
    const std::optional<std::filesystem::path> scratchPath = freshFolderBeside(folder);
    if (!scratchPath) {
        result.error =
            std::string("cannot make a folder beside ") + folder.string() + ": " + std::strerror(errno);
        return result;
    }
    // From here on each return removes the scratch folder, so the object must stay in scope until
    // the renames are done.
    const ScratchFolder scratch(*scratchPath);

    // Read everything first. Names that differ only in letter case are one file, as in the themes folder:
    // a later entry replaces an earlier one.
    std::vector<std::string> staged;
    std::unordered_map<std::string, std::size_t> stagedByName;
    std::uint64_t total = 0;
    const std::uint64_t count = archive->entryCount();
    for (std::uint64_t index = 0; index < count; ++index) {
        const std::optional<ZipReader::Entry> entry = archive->entry(index);
        if (!entry) {
            result.error = "an entry's record cannot be read";
            return result;
        }
        // Control characters are looked for in the stored bytes too: code page 437 shows them as symbols.
        const std::string name =
            entry->kind == ZipReader::Kind::regularFile && !hasControlCharacter(entry->rawName)
                ? bareThemeFileName(entry->name)
                : std::string();
        // An entry that is not a regular file or has no acceptable name is counted and passed
        // over; it does not make the package fail.
        if (name.empty()) {
            ++result.skipped;
            continue;
        }
        // The map leads from the upper-case name to a position in staged. If "Cat.bmp" is followed
        // by "CAT.BMP", nothing is added, it points to the first, and O_TRUNC below empties that
        // file for the new contents. The first spelling stays.
        const auto [it, added] = stagedByName.try_emplace(asciiUpper(name), staged.size());
        if (added) {
            staged.push_back(name);
        }
        const std::filesystem::path stagedFile = scratch.path() / staged[it->second];
        FileDescriptor file(
            ::open(stagedFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (file.get() < 0) {
            result.error = "cannot write " + stagedFile.string() + ": " + std::strerror(errno);
            return result;
        }
        // An entry may take the smaller of its own limit and what the package has left: with
        // entryBytes 40, packageBytes 100 and total 70 the limit is 30. The inner min keeps the
        // unsigned subtraction from wrapping round.
        const std::uint64_t limit =
            std::min(limits.entryBytes, limits.packageBytes - std::min(total, limits.packageBytes));
        std::uint64_t entryBytes = 0;
        std::string readError;
        const ZipReader::ReadResult read = archive->readEntry(
            index, limit,
            [&](std::string_view piece) {
                entryBytes += piece.size();
                return writeAll(file.get(), piece);
            },
            &readError);
        // On the disk before it is renamed into place, so that the rename never puts an empty or partly
        // written file where a whole one was.
        if (read != ZipReader::ReadResult::ok || ::fsync(file.get()) != 0 || !file.close()) {
            result.error = entry->name + ": " + (readError.empty() ? "cannot be stored" : readError);
            if (read == ZipReader::ReadResult::tooLarge) {
                result.error += " (the package is taken as damaged)";
            }
            return result;
        }
        // An entry that replaced an earlier one adds to the total as well, so the package limit
        // applies to the bytes unpacked, not to the files kept.
        total += entryBytes;
    }

    // The whole archive was read: the files go into place.
    FolderIndex target(folder);
    for (const std::string& name : staged) {
        const std::filesystem::path destination = target.resolve(name);
        // A rename replaces an existing file in one step, so a reader of the folder finds either
        // the old file or the new one.
        std::filesystem::rename(scratch.path() / name, destination, ec);
        if (ec) {
            logWarning("cannot put %s in place: %s", destination.c_str(), ec.message().c_str());
            // The remaining files are still put in place; this one is missing from written.
            continue;
        }
        target.add(destination.filename().string());
        result.written.push_back(destination.filename().string());
    }
    // The renames themselves on the disk.
    if (const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        dir.get() >= 0) {
        ::fsync(dir.get());
    }
    result.ok = true;
    return result;
}

// The new name goes to the link list and the URL lists; pictures and link data keep the names that
// the lines of the list give them. The result tells whether the link list could be read, while
// failed copies are just logged.
bool ThemePackage::copyFromDownloads(std::string_view name, std::string_view newName) const
{
    if (m_themesFolder.empty() || m_downloadsFolder.empty() || !isUsableName(name) ||
        !isUsableName(newName)) {
        return false;
    }
    const FolderIndex from(m_downloadsFolder);
    FolderIndex to(m_themesFolder);
    const std::optional<std::filesystem::path> list = from.find(withExtension(name, listExtension));
    // The lines are read here to find the files they name; copyTextFile() reads the list again for
    // its own copy.
    const std::optional<std::vector<std::string>> lines = list ? readTextLines(*list) : std::nullopt;
    if (lines) {
        copyTextFile(list, to.resolve(withExtension(newName, listExtension)));
        for (const std::string& line : *lines) {
            if (!isUsableName(line)) {
                continue;
            }
            const std::string pictureName = withExtension(line, pictureExtension);
            if (const auto picture = from.find(pictureName)) {
                // The picture is decoded and written anew instead of being copied byte for byte,
                // so a file that does not read as a bitmap is not taken over.
                const std::optional<Bitmap> bitmap = readBmpFile(*picture);
                if (!bitmap || !writeBmpFile(to.resolve(pictureName), *bitmap)) {
                    logWarning("cannot copy the picture %s", picture->c_str());
                } else {
                    to.add(pictureName);
                }
            }
            const std::string dataName = withExtension(line, linkDataExtension);
            if (const auto data = from.find(dataName)) {
                copyTextFile(data, to.resolve(dataName));
                to.add(dataName);
            }
        }
    }
    // This runs without a readable link list too, so URL lists may be copied although the result
    // is false.
    for (std::string_view extension : urlListExtensions) {
        copyTextFile(from.find(withExtension(name, extension)),
                     to.resolve(withExtension(newName, extension)));
    }
    return lines.has_value();
}

std::string ThemePackage::nameFromPackageFile(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t at = asciiLower(file).find(packageExtension);
    if (at == std::string::npos) {
        return std::string(file);
    }
    // Just the first occurrence of the extension is taken out and what follows it is kept, so
    // "Dieren", the extension and "(1)" together give "Dieren(1)". The extension must be lower
    // case to be found in the lowered name.
    return std::string(file.substr(0, at)) + std::string(file.substr(at + packageExtension.size()));
}

std::string ThemePackage::nameFromDownloadAddress(std::string_view address)
{
    // Decoding comes before counting, because an escape such as %20 is three characters in the
    // address but one in the decoded text.
    const std::string decoded = percentDecodedUpToBlank(address);
    const std::string cut = cutAtNoCase(decoded, packageExtension);
    // The prefix is skipped by length, without a look at its contents: a cut text of 40 characters
    // leaves the last 8, and one of 32 or fewer leaves no name.
    return cut.size() <= addressPrefixLength ? std::string() : cut.substr(addressPrefixLength);
}

bool ThemePackage::isUsableName(std::string_view name)
{
    // The length is passed because a string_view need not end in a zero byte.
    return isValidFileName(name) && !hasControlCharacter(name) &&
           g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr);
}

} // namespace zoobrix
