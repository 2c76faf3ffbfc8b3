#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

// The folders the program works in, computed once at start-up. Paths carry no trailing "/".
struct Folders
{
    static constexpr std::string_view dataFolderName = "zoobrix2";
    static constexpr std::string_view usersFolderName = "gebruikers";
    static constexpr std::string_view themesFolderName = "themas";
    static constexpr std::string_view downloadsFolderName = "downloads";
    static constexpr std::string_view videoFolderName = "video";
    static constexpr std::string_view versionCheckFileName = "currver.tmp";
    // The help's start page, below the program folder.
    static constexpr std::string_view helpStartPageName = "help/index.html";

    std::filesystem::path programFolder;   // the folder of the program file: sounds, icons, templates
    std::filesystem::path dataFolder;      // all data of all users; empty when there is none
    std::filesystem::path usersFolder;     // one profile file per user
    std::filesystem::path themesFolder;    // all theme files and URL lists
    std::filesystem::path downloadsFolder; // theme packages and update installers fetched from the internet
    std::filesystem::path videoFolder;     // media files fetched for playback

    // The data folder for an answer of commonAppDataFolder(): the answer, as it stands, followed by
    // "zoobrix2". Empty when the answer is blank.
    static std::filesystem::path dataFolderIn(std::string_view commonAppData);

    // The layout below dataFolder. With an empty dataFolder every data path stays empty.
    static Folders forDataFolder(const std::filesystem::path& dataFolder,
                                 const std::filesystem::path& programFolder = {});

    // The folder of the running program file (from /proc/self/exe); empty when it cannot be read.
    static std::filesystem::path runningProgramFolder();

    // Creates each of the users, downloads, themes and video folders that does not exist, with all
    // missing parents, in that order. Returns the folders that are not there afterwards (an empty
    // path stands for a folder that has no place because dataFolder is empty). Never throws on a
    // file-system error.
    std::vector<std::filesystem::path> createMissing() const;

    // The temporary file of the version check: dataFolder/"currver.tmp" (empty without dataFolder).
    std::filesystem::path versionCheckFile() const;

    // The help's start page in a program folder: programFolder/"help/index.html" (empty without one).
    // Inline: the web processes' filter, which links nothing of core, reads it too.
    static std::filesystem::path helpStartPageIn(const std::filesystem::path& programFolder)
    {
        return programFolder.empty() ? std::filesystem::path()
                                     : programFolder / std::string(helpStartPageName);
    }
};

} // namespace zoobrix
