// Saves the program's data files over and over, for the crash-safety tests that kill it at random moments.
//
//   crashsafety_writer save <data folder> <first generation> <rounds, 0: until killed> <progress fd>
//     Each round n first writes n (a long) to the progress descriptor, then saves generation n of the URL
//     lists, the profile, the link data, a new favourite, the parents' password and the package's theme.
//   crashsafety_writer install <data folder> <first generation> <last generation>
//     Installs the package of each generation as the theme installer does: unpacked into the downloads
//     folder, then copied into the themes folder.

#include "common/atomicfile.h"
#include "core/folders.h"
#include "crashsafety/generations.h"
#include "filter/urllists.h"
#include "platform/ziparchive.h"
#include "profiles/profilefile.h"
#include "supervision/parentpassword.h"
#include "themes/themepackage.h"
#include "themes/themestorage.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zoobrix;
using namespace zoobrix::crashtest;

namespace {

[[noreturn]] void die(const std::string& what)
{
    std::fprintf(stderr, "crashsafety_writer: %s\n", what.c_str());
    std::exit(2);
}

void check(bool ok, const std::string& what)
{
    if (!ok) {
        die(what + " failed");
    }
}

// Builds the package of a generation beside the data folder (never inside it) and returns its path.
std::filesystem::path makePackage(const std::filesystem::path& dataFolder, const std::string& theme, long n)
{
    const std::filesystem::path source = dataFolder.parent_path() / "bron";
    std::filesystem::create_directories(source);
    std::vector<ZipSource> entries;
    for (const auto& [name, bytes] : packageFiles(theme, n)) {
        check(writeFileAtomically(source / name, bytes), "writing the package source " + name);
        entries.push_back({name, source / name});
    }
    const std::filesystem::path package = dataFolder.parent_path() / (theme + ".zpk");
    std::string error;
    check(writeZipArchive(package, entries, &error), "writing the package: " + error);
    return package;
}

void saveRound(const Folders& folders, long n)
{
    {
        UrlLists lists(folders.themesFolder, listTheme);
        for (const UrlListKind kind :
             {UrlListKind::whitelist, UrlListKind::blacklist, UrlListKind::popupList}) {
            for (const std::string& entry : listEntries("", kind, n)) {
                lists.add(kind, entry);
            }
        }
        check(lists.saveUrlLists(), "saveUrlLists");
    }
    check(writeProfile(folders.usersFolder / (userName + ".usr"), profileOf(n), allowedOf(n)),
          "writeProfile");

    const LinkValues link = linkValuesOf(n);
    const ThemeStorage storage(folders.themesFolder, folders.downloadsFolder,
                               [n] { return favouriteTime(n); });
    check(storage.updateLinkData(linkId, link.url, link.hint, link.hoogte, link.breedte), "updateLinkData");
    check(storage.appendLink(listTheme, pictureOf(n), link.url, link.hint, link.hoogte, link.breedte)
              .has_value(),
          "appendLink");

    const ParentPassword password(folders.dataFolder, passwordIterations);
    check(password.storeParentPassword(password.hashParentPassword(passwordOf(n))), "storeParentPassword");

    const ThemePackage::UnpackResult unpacked =
        ThemePackage::unpack(makePackage(folders.dataFolder, packageTheme, n), folders.themesFolder);
    check(unpacked.ok, "unpack: " + unpacked.error);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        die("usage: save|install <data folder> <first> <rounds|last> [progress fd]");
    }
    const std::string mode = argv[1];
    const Folders folders = Folders::forDataFolder(argv[2]);
    const long first = std::stol(argv[3]);
    const long count = std::stol(argv[4]);
    if (!folders.createMissing().empty()) {
        die("cannot make the data folders");
    }
    if (mode == "save" && argc == 6) {
        const int progress = std::stoi(argv[5]);
        for (long n = first; count == 0 || n < first + count; ++n) {
            if (::write(progress, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) {
                die("writing the progress");
            }
            saveRound(folders, n);
        }
        return 0;
    }
    if (mode == "install" || mode == "unpack") {
        // "install": as the theme installer, unpacked into the downloads folder and copied into the themes
        // folder; "unpack": unpacked straight into the themes folder.
        const ThemePackage installer(folders.themesFolder, folders.downloadsFolder);
        for (long n = first; n <= count; ++n) {
            const std::filesystem::path package = makePackage(folders.dataFolder, packageTheme, n);
            if (mode == "unpack") {
                const ThemePackage::UnpackResult unpacked =
                    ThemePackage::unpack(package, folders.themesFolder);
                check(unpacked.ok, "unpack: " + unpacked.error);
                continue;
            }
            const ThemePackage::UnpackResult unpacked =
                ThemePackage::unpack(package, folders.downloadsFolder);
            check(unpacked.ok, "unpack: " + unpacked.error);
            check(installer.copyFromDownloads(packageTheme, packageTheme), "copyFromDownloads");
        }
        return 0;
    }
    die("unknown mode " + mode);
}
