/*
 * Looks up files in a folder without regard to letter case and checks names meant to be a single
 * path component. An exact match is tried first, and the folder is scanned only when there is
 * none. Errors from the file system are not thrown but end the scan, leaving no match or a shorter
 * list.
 */
#include "common/filenames.h"

#include "common/windows1252.h"

namespace zoobrix {
namespace {

// Room left for an extension (".usr", ".llt") and the temporary name used while saving.
constexpr std::size_t maxNameBytes = 200;

bool isPlainFileName(std::string_view name)
{
    // The length 2 is given because the view would otherwise stop at the NUL and look for the
    // slash alone.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

} // namespace

bool isValidFileName(std::string_view name)
{
    return isPlainFileName(name) && name.find('\\') == std::string_view::npos && name.size() <= maxNameBytes;
}

std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& folder,
                                                std::string_view fileName)
{
    if (!isPlainFileName(fileName)) {
        return std::nullopt;
    }
    std::error_code ec;
    const std::filesystem::path exact = folder / std::string(fileName);
    // symlink_status does not follow links, so a link whose target is gone still counts as found.
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) {
        return exact;
    }
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (equalsNoCase(name, fileName)) {
            return it->path();
        }
    }
    return std::nullopt;
}

std::filesystem::path resolveNoCase(const std::filesystem::path& folder, std::string_view fileName)
{
    if (std::optional<std::filesystem::path> found = findNoCase(folder, fileName)) {
        return *found;
    }
    // Without a match the name keeps the caller's spelling, so the returned path need not exist.
    return folder / std::string(fileName);
}

std::vector<std::string> listFileNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // A separate error code lets an entry whose type cannot be read be skipped without ending
        // the loop.
        std::error_code typeError;
        if (it->is_regular_file(typeError)) {
            names.push_back(it->path().filename().string());
        }
    }
    return names;
}

} // namespace zoobrix
