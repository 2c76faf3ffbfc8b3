#pragma once

#include <cstdint>
#include <string>

namespace zoobrix {

// One favourite of a theme as it is kept in memory. A link is named by its ID; its data lie in the
// themes folder as ID + ".zld" (link data) and ID + ".bmp" (its picture).
struct LinkRecord
{
    std::string URL;           // the address the favourite opens
    std::string Hint;          // shown beside the picture on mouse-over; may be empty
    std::int32_t hoogte = -1;  // height of the browser area in pixels; -1: the whole browser page
    std::int32_t breedte = -1; // width of the browser area in pixels; -1: the whole browser page
    std::string Beschrijving;  // description: written empty, read and carried along, shown nowhere
    std::string pictureFile;   // ID + ".bmp"
    std::string ID;            // the line of the favourites list that names this link

    bool operator==(const LinkRecord&) const = default;
};

} // namespace zoobrix
