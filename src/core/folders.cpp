/*
 * Derives the program's folder layout from one data folder and creates it on disk. dataFolderIn()
 * turns the common folder into the data folder, forDataFolder() fills in the paths without
 * touching the disk, and createMissing() then makes the folders. An empty data folder is carried
 * through all of them as empty paths.
 */
#include "core/folders.h"

#include "core/commonappdata.h"

#include <string>
#include <system_error>

namespace zoobrix {

namespace {

std::filesystem::path below(const std::filesystem::path& folder, std::string_view name)
{
    // Joining a name to an empty path would give a relative path such as "video", which lies in
    // whatever the working directory is.
    return folder.empty() ? std::filesystem::path() : folder / std::string(name);
}

} // namespace

std::filesystem::path Folders::dataFolderIn(std::string_view commonAppData)
{
    if (isBlank(commonAppData)) {
        return {};
    }
    // The join adds the separator: "/var/lib" gives "/var/lib/zoobrix2".
    return std::filesystem::path(std::string(commonAppData)) / std::string(dataFolderName);
}

Folders Folders::forDataFolder(const std::filesystem::path& dataFolder,
                               const std::filesystem::path& programFolder)
{
    Folders folders;
    folders.programFolder = programFolder;
    folders.dataFolder = dataFolder;
    folders.usersFolder = below(dataFolder, usersFolderName);
    folders.themesFolder = below(dataFolder, themesFolderName);
    folders.downloadsFolder = below(dataFolder, downloadsFolderName);
    folders.videoFolder = below(dataFolder, videoFolderName);
    return folders;
}

std::filesystem::path Folders::runningProgramFolder()
{
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : program.parent_path();
}

std::vector<std::filesystem::path> Folders::createMissing() const
{
    std::vector<std::filesystem::path> notCreated;
    for (const auto* folder : {&usersFolder, &downloadsFolder, &themesFolder, &videoFolder}) {
        if (folder->empty()) {
            notCreated.push_back(*folder);
            continue;
        }
        std::error_code ec;
        if (std::filesystem::is_directory(*folder, ec)) {
            continue;
        }
        std::filesystem::create_directories(*folder, ec);
        // The outcome is judged by whether the folder is there now, not by the error code, so a
        // folder that another process made in the meantime counts as created.
        if (!std::filesystem::is_directory(*folder, ec)) {
            notCreated.push_back(*folder);
        }
    }
    return notCreated;
}

std::filesystem::path Folders::versionCheckFile() const
{
    return below(dataFolder, versionCheckFileName);
}

} // namespace zoobrix
