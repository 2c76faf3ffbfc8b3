/*
 * Treats the .usr files of a folder as the list of users and turns a user name back into a path.
 * listUsers does the only scan; visibleUsers filters its result and userExists searches it, so
 * each call reads the folder afresh and nothing is cached.
 */
#include "profiles/userdirectory.h"

#include "base/text.h"
#include "common/filenames.h"
#include "common/windows1252.h"

namespace zoobrix {

namespace {

constexpr std::string_view userExtension = ".usr";

bool hasUserExtension(std::string_view fileName)
{
    // For a shorter name the subtraction below would wrap around and substr would throw.
    if (fileName.size() < userExtension.size())
        return false;
    return equalsNoCase(fileName.substr(fileName.size() - userExtension.size()), userExtension);
}

} // namespace

std::vector<std::string> listUsers(const std::filesystem::path& usersFolder)
{
    std::vector<std::string> users;
    for (std::string& fileName : listFileNames(usersFolder)) {
        if (!hasUserExtension(fileName))
            continue;
        // The first match goes, not the one at the end: "a.usrb.usr" is listed as "ab.usr".
        if (const auto at = fileName.find(userExtension); at != std::string::npos)
            fileName.erase(at, userExtension.size());
        users.push_back(std::move(fileName));
    }
    return users;
}

std::vector<std::string> visibleUsers(const std::filesystem::path& usersFolder)
{
    std::vector<std::string> users = listUsers(usersFolder);
    std::erase_if(users, [](const std::string& name) { return trimmed(name, spacesAndTabs).empty(); });
    return users;
}

bool userExists(const std::filesystem::path& usersFolder, std::string_view text)
{
    for (const std::string& name : listUsers(usersFolder)) {
        if (equalsNoCase(trimmed(name, spacesAndTabs), text))
            return true;
    }
    return false;
}

std::optional<std::filesystem::path> profilePath(const std::filesystem::path& usersFolder,
                                                 std::string_view name)
{
    // Tested before the path is built, so a name with folder parts cannot lead outside
    // usersFolder.
    if (usersFolder.empty() || !isValidFileName(name))
        return std::nullopt;
    std::string fileName(name);
    fileName += userExtension;
    return resolveNoCase(usersFolder, fileName);
}

} // namespace zoobrix
