#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace zoobrix {

// The entries of one folder, listed once, for many look-ups with the rules of findNoCase: the exact
// spelling first, else the first entry in listing order whose name differs only in letter case.
// Operations that handle many names (a long favourites list) use one index instead of listing the
// folder for every name.
class FolderIndex
{
public:
    explicit FolderIndex(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return m_folder; }

    // The existing entry named fileName, letter case ignored; nothing when there is none or when
    // fileName is not a plain file name.
    std::optional<std::filesystem::path> find(std::string_view fileName) const;
    bool contains(std::string_view fileName) const { return find(fileName).has_value(); }

    // The path to use for fileName: the existing entry that differs only in case, else folder/fileName.
    // The caller makes sure that fileName is a valid file name.
    std::filesystem::path resolve(std::string_view fileName) const;

    // Records an entry that the caller has just made, so later look-ups see it.
    void add(std::string_view fileName);

private:
    std::optional<std::string> findName(std::string_view fileName) const;

    std::filesystem::path m_folder;
    std::unordered_set<std::string> m_exact;
    std::unordered_map<std::string, std::string> m_folded; // upper-case name -> first entry so named
};

} // namespace zoobrix
