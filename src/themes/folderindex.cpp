/*
 * Finds files in a folder by name without regard to letter case, from a listing read once by the
 * constructor. add fills both an exact set and a map keyed by the folded name; findName asks the
 * set first, and find and resolve build paths from its answer. Later changes on disk are seen only
 * if they are passed to add.
 */
#include "themes/folderindex.h"

#include "common/windows1252.h"

#include <algorithm>

namespace zoobrix {
namespace {

bool isPlainName(std::string_view name)
{
    // The length 2 is given because the zero byte would otherwise end the literal after the slash.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// add and findName must fold alike, or stored keys would not be found.
std::string folded(std::string_view name)
{
    if (isAscii(name)) {
        std::string upper(name);
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
        return upper;
    }
    return toUpperAnsi(name);
}

} // namespace

FolderIndex::FolderIndex(std::filesystem::path folder) : m_folder(std::move(folder))
{
    std::error_code ec;
    std::filesystem::directory_iterator it(m_folder, ec);
    // An error ends the listing without an exception; an unreadable folder gives an empty index.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        add(it->path().filename().string());
    }
}

void FolderIndex::add(std::string_view fileName)
{
    if (!isPlainName(fileName)) {
        return;
    }
    const std::string name(fileName);
    if (m_exact.insert(name).second) {
        // try_emplace keeps the first entry: after "A.bmp" and "a.bmp", "A.BMP" finds "A.bmp".
        m_folded.try_emplace(folded(name), name);
    }
}

std::optional<std::string> FolderIndex::findName(std::string_view fileName) const
{
    if (!isPlainName(fileName)) {
        return std::nullopt;
    }
    std::string name(fileName);
    if (m_exact.contains(name)) {
        return name;
    }
    const auto it = m_folded.find(folded(name));
    if (it == m_folded.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<std::filesystem::path> FolderIndex::find(std::string_view fileName) const
{
    if (std::optional<std::string> name = findName(fileName)) {
        return m_folder / *name;
    }
    return std::nullopt;
}

std::filesystem::path FolderIndex::resolve(std::string_view fileName) const
{
    return m_folder / findName(fileName).value_or(std::string(fileName));
}

} // namespace zoobrix
