/*
 * Derives a film's file name from its address, shortens that name to a title and looks it up in
 * the video folder. Names are handled as raw bytes until a title is made, because a decoded
 * address need not be UTF-8.
 */
#include "media/medianame.h"

#include "base/log.h"
#include "base/percentdecoding.h"
#include "common/windows1252.h"

#include <glib.h>
#include <system_error>

namespace zoobrix {

namespace {

bool safeFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        // Where char is signed, a byte such as 0xe9 would be negative and wrongly count as below
        // 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::string> MediaName::fileNameFor(const std::string& address)
{
    const std::string decoded = percentDecodedUpToBlank(toLowerAnsi(address));
    // The last "/" at or after the ninth character (the index 8), so that the "//" of the scheme never
    // counts.
    std::string name = decoded;
    const std::size_t slash = decoded.rfind('/');
    if (slash != std::string::npos && slash >= 8) {
        name = decoded.substr(slash + 1);
    }
    const std::size_t first = name.find_first_not_of(' ');
    const std::size_t last = name.find_last_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (!safeFileName(name)) {
        return std::nullopt;
    }
    return name;
}

std::string MediaName::titleFor(const std::string& fileName)
{
    const std::string text = g_utf8_validate(fileName.data(), static_cast<gssize>(fileName.size()), nullptr)
                                 ? fileName
                                 : windows1252ToUtf8(fileName);
    // Counted in characters, not bytes, so no letter is cut in half: 26 stay whole, 27 become 26
    // and the dots.
    if (g_utf8_strlen(text.data(), static_cast<gssize>(text.size())) <= static_cast<glong>(titleLength)) {
        return text;
    }
    const char* end = g_utf8_offset_to_pointer(text.data(), static_cast<glong>(titleLength));
    return std::string(text.data(), end) + std::string(titleEllipsis);
}

std::optional<std::filesystem::path> MediaName::cachedFile(const std::filesystem::path& videoFolder,
                                                           const std::string& fileName)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(videoFolder, ec), end; !ec && it != end; it.increment(ec)) {
        // Names from fileNameFor are lower-cased while a file on disk may have capitals, hence the
        // comparison without case.
        if (it->is_regular_file(ec) && equalsNoCase(it->path().filename().string(), fileName)) {
            return it->path();
        }
    }
    if (ec) {
        logWarning("video folder %s: %s", videoFolder.c_str(), ec.message().c_str());
    }
    return std::nullopt;
}

} // namespace zoobrix
