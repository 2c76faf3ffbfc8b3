/*
 * Tells a first run from a later one by a marker file, which is written as soon as it is found
 * missing so that the next check sees it.
 */
#include "core/firstrunmarker.h"

#include "common/filenames.h"
#include "common/textfile.h"

#include <string>
#include <system_error>

namespace zoobrix {

FirstRunMarker::Result FirstRunMarker::check(const std::filesystem::path& dataFolder)
{
    if (dataFolder.empty()) {
        return {true, true};
    }
    const std::filesystem::path path = resolveNoCase(dataFolder, fileName);
    std::error_code ec;
    // With the error code a file-system error does not throw but counts as a missing marker.
    if (std::filesystem::is_regular_file(path, ec)) {
        return {false, false};
    }
    return {true, !writeTextLines(path, {std::string(line)})};
}

} // namespace zoobrix
