#pragma once

#include <filesystem>
#include <string_view>

namespace zoobrix {

// "gestart.zst" in the data folder, a text of the one line "gestart": its presence means the browser
// has run on this machine before.
class FirstRunMarker
{
public:
    static constexpr std::string_view fileName = "gestart.zst";
    static constexpr std::string_view line = "gestart";

    struct Result
    {
        bool firstRun = false;    // the marker was missing
        bool writeFailed = false; // it was missing and could not be written
    };

    // When the marker exists: not a first run. Otherwise a first run, and the marker is written.
    // Without a data folder there is no place for the marker: a first run whose marker failed.
    static Result check(const std::filesystem::path& dataFolder);
};

} // namespace zoobrix
