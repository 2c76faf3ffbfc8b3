/*
 * Builds ZIP archives with libzip and reads them back entry by entry. Writing goes to a scratch
 * file in the target's folder: an empty list gets a fixed byte record, other lists are registered
 * with libzip and compressed when it closes, and a rename then puts the result in place. Reading
 * starts at ZipReader::open, whose handle the later calls share; callers walk indexes from 0 up to
 * entryCount, look at an entry's kind and name, and stream its bytes through a sink under a limit.
 */
#include "platform/ziparchive.h"

#include "base/ownedptr.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <zip.h>

namespace zoobrix {

namespace {

void setError(std::string* error, std::string text)
{
    if (error != nullptr) {
        *error = std::move(text);
    }
}

// When zip_open fails there is no archive to ask for a message, so one is made from the bare code.
// The text is copied before zip_error_fini, which frees the string it came from.
std::string zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Given up unwritten unless closed on purpose first (zip_close).
using ArchiveHandle = OwnedPtr<zip_t, zip_discard>;
using EntryHandle = OwnedPtr<zip_file_t, zip_fclose>;

// A file name beside target that nothing else uses: made empty here, filled by the caller.
std::optional<std::filesystem::path> freshFileBeside(const std::filesystem::path& target)
{
    // The scratch file shares target's folder, and so its file system, which the later rename
    // needs. mkstemp overwrites the six X's in place, so pattern holds the real name afterwards.
    std::string pattern = target.string() + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return std::nullopt;
    }
    ::close(fd);
    return std::filesystem::path(pattern);
}

// An archive without entries: the end record alone (libzip writes no file at all for one).
constexpr std::array<unsigned char, 22> emptyArchive = {0x50, 0x4b, 0x05, 0x06};

bool writeEmptyArchive(const std::filesystem::path& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // The size check catches a short write, but buffered bytes may reach the disk only in fclose.
    // That is why its result counts too, and why it is called first: the file is closed even when
    // the write failed.
    const bool written =
        std::fwrite(emptyArchive.data(), 1, emptyArchive.size(), file) == emptyArchive.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

bool writeZipArchive(const std::filesystem::path& target, const std::vector<ZipSource>& files,
                     std::string* error)
{
    const std::optional<std::filesystem::path> scratch = freshFileBeside(target);
    if (!scratch) {
        setError(error, "cannot make a file beside " + target.string() + ": " + std::strerror(errno));
        return false;
    }
    // Each failure after this point leaves through here, so the scratch file is removed before
    // false is returned. The error_code form keeps a failed removal from throwing and hiding the
    // message in text.
    const auto fail = [&](std::string text) {
        std::error_code ec;
        std::filesystem::remove(*scratch, ec);
        setError(error, std::move(text));
        return false;
    };

    if (files.empty()) {
        if (!writeEmptyArchive(*scratch)) {
            return fail("cannot write " + scratch->string());
        }
    } else {
        int code = 0;
        // The scratch file already exists; ZIP_TRUNCATE makes libzip start a new archive instead
        // of reading what is there.
        ArchiveHandle archive(zip_open(scratch->c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
        if (!archive) {
            return fail("cannot make the archive: " + zipErrorText(code));
        }
        for (const ZipSource& file : files) {
            // Start 0 and length -1 mean the whole file. The source only describes the file until
            // zip_close reads it, so the files must stay in place until then.
            zip_source_t* source = zip_source_file(archive.get(), file.file.c_str(), 0, -1);
            if (source == nullptr) {
                return fail("cannot read " + file.file.string() + ": " + zip_strerror(archive.get()));
            }
            // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry: two sources named
            // "a.txt" give one entry, holding the later file.
            const zip_int64_t index =
                zip_file_add(archive.get(), file.name.c_str(), source, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE);
            if (index < 0) {
                // zip_file_add takes over the source only when it succeeds; after a failure it is
                // still ours to free.
                zip_source_free(source);
                return fail("cannot add " + file.name + ": " + zip_strerror(archive.get()));
            }
            if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                         9) != 0) {
                return fail("cannot compress " + file.name + ": " + zip_strerror(archive.get()));
            }
        }
        // The files are read and compressed now.
        zip_t* handle = archive.release();
        // zip_close frees the handle on success but leaves it alive on failure. Hence the release
        // from ArchiveHandle, which would otherwise free it twice, and the discard here once the
        // error text has been taken from it.
        if (zip_close(handle) != 0) {
            std::string text = std::string("cannot write the archive: ") + zip_strerror(handle);
            zip_discard(handle);
            return fail(std::move(text));
        }
    }
    std::error_code ec;
    std::filesystem::rename(*scratch, target, ec);
    if (ec) {
        return fail("cannot put the archive in place: " + ec.message());
    }
    return true;
}

// Keeps the libzip types out of the header. The handle is discarded rather than closed at the end,
// since a reader has nothing to write.
class ZipReader::Private
{
public:
    ArchiveHandle archive;
};

ZipReader::ZipReader(std::unique_ptr<Private> p) : d(std::move(p)) {}

// Defined here because unique_ptr can delete Private only where that class is complete.
ZipReader::~ZipReader() = default;

std::unique_ptr<ZipReader> ZipReader::open(const std::filesystem::path& archive, std::string* error)
{
    // Only regular files: a FIFO or a device given as a package must not block or feed us forever.
    struct stat status
    {};
    // stat follows links, so a symbolic link to a regular file is accepted. A missing path gets
    // the same message as a folder.
    if (::stat(archive.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        setError(error, archive.string() + " is no regular file");
        return nullptr;
    }
    int code = 0;
    zip_t* handle = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (handle == nullptr) {
        setError(error, "cannot read the archive " + archive.string() + ": " + zipErrorText(code));
        return nullptr;
    }
    auto p = std::make_unique<Private>();
    p->archive.reset(handle);
    return std::unique_ptr<ZipReader>(new ZipReader(std::move(p)));
}

std::uint64_t ZipReader::entryCount() const
{
    const zip_int64_t count = zip_get_num_entries(d->archive.get(), 0);
    // An error answer from libzip becomes 0, so a loop over the entries simply does not run.
    return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

std::optional<ZipReader::Entry> ZipReader::entry(std::uint64_t index) const
{
    // An index at or past entryCount gives no name, and so no entry.
    const char* name = zip_get_name(d->archive.get(), index, ZIP_FL_ENC_GUESS);
    if (name == nullptr) {
        return std::nullopt;
    }
    Entry result;
    result.name = name;
    const char* raw = zip_get_name(d->archive.get(), index, ZIP_FL_ENC_RAW);
    result.rawName = raw != nullptr ? raw : "";
    // The trailing slash marks a folder even when the attributes say nothing. A Unix type of link,
    // folder or special file below overrides it; a plain file type does not.
    if (!result.name.empty() && result.name.back() == '/') {
        result.kind = Kind::directory;
    }
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(d->archive.get(), index, 0, &system, &attributes) != 0) {
        return std::nullopt;
    }
    // Unix writers keep the file mode in the upper 16 bits: 0xA1FF0000 shifted gives octal 120777,
    // and the mask leaves 120000, a symbolic link.
    if (system == ZIP_OPSYS_UNIX) {
        // Many writers record the permission bits alone: without a file type the entry is a file.
        const mode_t type = static_cast<mode_t>(attributes >> 16) & S_IFMT;
        if (type == S_IFLNK) {
            result.kind = Kind::symbolicLink;
        } else if (type == S_IFDIR) {
            result.kind = Kind::directory;
        } else if (type != 0 && type != S_IFREG) {
            result.kind = Kind::other;
        }
    } else if (system == ZIP_OPSYS_DOS && (attributes & 0x10u) != 0) {
        result.kind = Kind::directory;
    }
    return result;
}

ZipReader::ReadResult ZipReader::readEntry(std::uint64_t index, std::uint64_t limit,
                                           const std::function<bool(std::string_view piece)>& sink,
                                           std::string* error)
{
    EntryHandle file(zip_fopen_index(d->archive.get(), index, 0));
    if (!file) {
        setError(error, std::string("cannot open the entry: ") + zip_strerror(d->archive.get()));
        return ReadResult::failed;
    }
    std::array<char, 64 * 1024> buffer{};
    std::uint64_t total = 0;
    for (;;) {
        const zip_int64_t count = zip_fread(file.get(), buffer.data(), buffer.size());
        if (count < 0) {
            setError(error, std::string("damaged entry: ") + zip_file_strerror(file.get()));
            return ReadResult::failed;
        }
        if (count == 0) {
            // A wrong checksum shows only when the data has run out, after the sink has had its
            // pieces. What the sink stored therefore counts only once ok is returned.
            return ReadResult::ok;
        }
        total += static_cast<std::uint64_t>(count);
        // Checked before the sink sees the piece, so the sink never gets more than limit bytes.
        // With limit 100000 and full buffers, the first 65536 bytes are passed on and the second
        // piece brings total to 131072, which ends the read; exactly limit bytes still pass.
        if (total > limit) {
            setError(error, "the entry holds more than " + std::to_string(limit) + " bytes");
            return ReadResult::tooLarge;
        }
        if (!sink(std::string_view(buffer.data(), static_cast<std::size_t>(count)))) {
            setError(error, "the entry's bytes could not be stored");
            return ReadResult::failed;
        }
    }
}

} // namespace zoobrix
