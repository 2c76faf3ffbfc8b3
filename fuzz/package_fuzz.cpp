// Fuzz target for the theme package reader: whatever a ".zpk" file holds, unpacking it either fails and
// leaves the themes folder exactly as it was, or succeeds and writes only theme files, each inside the
// folder; nothing crashes, hangs or inflates beyond the limits.
//
// The input is the package file.

#include "fuzzfolder.h"
#include "themes/themepackage.h"

#include <filesystem>
#include <set>
#include <string>
#include <utility>

namespace {

using namespace zoobrix;

// Every path below folder, with the size of each file.
std::set<std::pair<std::string, std::uintmax_t>> listing(const std::filesystem::path& folder)
{
    std::set<std::pair<std::string, std::uintmax_t>> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const bool regular = it->is_regular_file(ec);
        found.emplace(std::filesystem::relative(it->path(), folder).string(),
                      regular ? it->file_size(ec) : 0);
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto& folder = fuzz::FuzzFolder::instance();
    folder.clear();
    const std::filesystem::path package =
        folder.write("Fuzz.zpk", std::string_view(reinterpret_cast<const char*>(data), size));
    const std::filesystem::path themes = folder.path() / "themas";
    folder.write("themas/Old.llt", "A\r\n");
    const auto before = listing(folder.path());

    ThemePackage::Limits limits;
    limits.entryBytes = 1u << 20;
    limits.packageBytes = 4u << 20;
    const ThemePackage::UnpackResult result = ThemePackage::unpack(package, themes, limits);
    const auto after = listing(folder.path());
    if (!result.ok) {
        fuzz::check(after == before);
        return 0;
    }
    // Only new or replaced theme files directly inside the themes folder; nothing anywhere else.
    for (const auto& [path, bytes] : after) {
        if (before.count({path, bytes}) != 0) {
            continue;
        }
        const std::filesystem::path p(path);
        fuzz::check(p.parent_path() == "themas");
        const std::string extension = p.extension().string();
        fuzz::check(extension.size() == 4);
        fuzz::check(bytes <= limits.entryBytes);
    }
    return 0;
}
