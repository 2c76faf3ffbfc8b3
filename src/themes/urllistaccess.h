#pragma once

#include <cstddef>
#include <string>

namespace zoobrix {

// The active theme's three URL lists as the favourite editor and the URL list pages change them: the
// single copy in memory that the web filter reads. Every change is in force for the filter's next
// decision; saveUrlLists writes the three lists to the theme's files and brings the engine's own copy up
// to date.
class UrlListAccess
{
public:
    enum class List
    {
        whitelist,
        blacklist,
        popupList
    };

    virtual ~UrlListAccess() = default;

    virtual std::size_t size(List list) const = 0;
    virtual std::string entry(List list, std::size_t index) const = 0;
    // Puts entry in its sorted place and returns that place.
    virtual std::size_t add(List list, const std::string& entry) = 0;
    // Replaces the entry at index where it stands (the list is sorted again at its next load).
    virtual void replaceAt(List list, std::size_t index, const std::string& entry) = 0;
    virtual void removeAt(List list, std::size_t index) = 0;
    // Removes the whitelist entries that change no decision of the filter.
    virtual void tidyWhitelist() = 0;
    // Writes the three lists to the active theme's files; false when one of them could not be written.
    virtual bool saveUrlLists() = 0;
    // Loads the three lists from the active theme's files again.
    virtual void reloadUrlLists() = 0;
};

} // namespace zoobrix
