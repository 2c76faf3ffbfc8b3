#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

// The names under which fetched films are kept in the video folder, and the title shown above a film.
class MediaName
{
public:
    static constexpr std::size_t titleLength = 26;
    static constexpr std::string_view titleEllipsis = "...";
    static constexpr std::string_view descriptorPrefix = "temp.";

    // The file name of a film from its address: the lower-cased address percent-decoded (a "%" and two
    // characters become that byte, a character that is not hexadecimal counting as 0; a blank written as
    // such ends the text), then the part after the last "/" at or after the ninth character, blanks
    // trimmed. Nothing when that name could leave the video folder or is no file name at all: empty, "."
    // or "..", or holding "/" or a control character.
    static std::optional<std::string> fileNameFor(const std::string& address);

    // The film's title: the file name, or its first 26 characters and "..." when it is longer. A name that
    // is not UTF-8 is read as Windows-1252.
    static std::string titleFor(const std::string& fileName);

    // The file of the video folder called fileName, letter case ignored; nothing when there is none.
    static std::optional<std::filesystem::path> cachedFile(const std::filesystem::path& videoFolder,
                                                           const std::string& fileName);
};

} // namespace zoobrix
