#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

// How much a package may inflate to before it is taken as damaged (a package that the export writes from a
// themes folder never comes near).
struct PackageLimits
{
    std::uint64_t entryBytes = 256ull * 1024 * 1024;    // one entry, inflated
    std::uint64_t packageBytes = 1024ull * 1024 * 1024; // all entries together, inflated
};

// Theme packages: a theme as one ZIP file (".zpk") and back.
//
// A package holds, in this order and each under its bare file name: for every line L of the theme's
// favourites list the link's picture "L.bmp" and then its data "L.zld" (each when it exists, a link named
// twice packed once), the favourites list "N.llt", then "N.zou", "N.zvu" and "N.zpu" (each when it exists).
// The theme's name is the package file's name without ".zpk".
//
// Unpacking trusts nothing in the archive: only regular entries whose bare name (the part after the last
// "/" or "\") is a theme file name reach the disk, the bytes that come out of the decompressor are counted,
// and the whole archive is read into a fresh folder beside the target before any file is moved into place,
// so a damaged or hostile package changes nothing.
class ThemePackage
{
public:
    static constexpr std::string_view packageExtension = ".zpk";
    // The files a package may put on the disk.
    static constexpr std::string_view themeFileExtensions[] = {".llt", ".zld", ".bmp",
                                                               ".zvu", ".zou", ".zpu"};

    using Limits = PackageLimits;

    struct UnpackResult
    {
        bool ok = false;
        std::string error;                // why it failed, for the log
        std::vector<std::string> written; // the files put into the folder, in archive order
        std::size_t skipped = 0;          // entries left out (folders, links, names that are no theme file)
    };

    ThemePackage(std::filesystem::path themesFolder, std::filesystem::path downloadsFolder);

    // The files of a theme's package, in package order (see above), from the themes folder.
    std::vector<std::filesystem::path> collectPackageFiles(std::string_view theme) const;
    // Writes the package of theme to target (replacing it; an old target stays whole on failure).
    bool exportTheme(std::string_view theme, const std::filesystem::path& target,
                     std::string* error = nullptr) const;

    // Unpacks package into folder as described above. Fails, changing nothing in folder, when the package
    // is missing, no ZIP archive, damaged, or inflates beyond limits.
    static UnpackResult unpack(const std::filesystem::path& package, const std::filesystem::path& folder,
                               const Limits& limits = {});

    // Copies an unpacked theme from the downloads folder into the themes folder under newName: the
    // favourites list, every link file it names (pictures read and written again; link files of the same
    // IDs replaced) and the three URL lists. Each file's errors are ignored. True when the favourites list
    // name + ".llt" was found in the downloads folder and copied.
    bool copyFromDownloads(std::string_view name, std::string_view newName) const;

    // The theme name of a package file: its file name without folder, with its first ".zpk" (letter case
    // ignored) removed.
    static std::string nameFromPackageFile(std::string_view path);
    // The theme name in a download address: the address percent-decoded up to its first blank, cut at its
    // first ".zpk", without its first 32 characters.
    static std::string nameFromDownloadAddress(std::string_view address);
    // Whether name can name a theme's files: a valid file name, valid UTF-8, no control characters.
    static bool isUsableName(std::string_view name);

private:
    std::filesystem::path m_themesFolder;
    std::filesystem::path m_downloadsFolder;
};

} // namespace zoobrix
