/*
 * Takes a file's stamp with a single stat() call, so that two stamps can be compared to notice a
 * change.
 */
#include "filter/filestamp.h"

#include <sys/stat.h>

namespace zoobrix {

FileStamp FileStamp::of(const std::filesystem::path& path)
{
    struct stat info
    {};
    if (::stat(path.c_str(), &info) != 0) {
        return {};
    }
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::int64_t>(info.st_size);
    // Whole seconds are scaled before the fraction is added: 2 s and 5 ns give 2,000,000,005.
    stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
    return stamp;
}

} // namespace zoobrix
