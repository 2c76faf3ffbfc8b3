#include "filter/listfiles.h"

#include "base/log.h"
#include "common/atomicfile.h"
#include "common/filenames.h"
#include "common/textfile.h"
#include "common/windows1252.h"
#include "filter/compiledindex.h"
#include "platform/handlerguard.h"

#include <algorithm>
#include <glib.h>
#include <system_error>

namespace zoobrix {

namespace {

constexpr std::array<std::string_view, ListFiles::listCount> extensions = {".zvu", ".zou", ".zpu"};

bool lessNoCase(std::string_view a, std::string_view b)
{
    return compareNoCase(a, b) < 0;
}

// A list file's lines into a list.
class EntrySink : public LineSink
{
public:
    explicit EntrySink(EntryList& entries) : m_entries(entries) {}
    void addLine(std::string_view line) override { m_entries.push_back(line); }

private:
    EntryList& m_entries;
};

// A list as its file holds it: Windows-1252, each entry followed by CR LF.
std::string encodeList(const EntryList& entries)
{
    std::size_t size = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        size += entries.view(i).size() + 2;
    }
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string_view entry = entries.view(i);
        if (std::all_of(entry.begin(), entry.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            bytes += entry;
        } else {
            bytes += utf8ToWindows1252(entry);
        }
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace

ListFiles::ListFiles(const std::filesystem::path& themesFolder, const std::string& activeTheme)
    : m_themesFolder(themesFolder), m_activeTheme(activeTheme)
{}

std::string ListFiles::fileName(std::string_view theme, UrlListKind kind)
{
    std::string name(theme);
    name += extensions[static_cast<std::size_t>(kind)];
    return name;
}

std::optional<std::filesystem::path> ListFiles::locate(UrlListKind kind, FileStamp& stamp)
{
    const std::string name = fileName(m_activeTheme, kind);
    if (!isValidFileName(name)) {
        logWarning("The theme's name \"%s\" cannot name a URL list file", m_activeTheme.c_str());
        return std::nullopt;
    }
    // The exact spelling wins when it exists, as it does in resolveNoCase; only a missing one needs the
    // folder listed, and only when the folder changed since it was last listed.
    std::filesystem::path exact = m_themesFolder / name;
    stamp = FileStamp::of(exact);
    if (stamp.exists) {
        return exact;
    }
    const auto k = static_cast<std::size_t>(kind);
    const FileStamp folderStamp = FileStamp::of(m_themesFolder);
    if (m_resolvedFolder != m_themesFolder || m_resolvedTheme != m_activeTheme ||
        m_resolvedFolderStamp != folderStamp || m_resolvedPaths[k].empty()) {
        if (m_resolvedFolder != m_themesFolder || m_resolvedTheme != m_activeTheme ||
            m_resolvedFolderStamp != folderStamp) {
            m_resolvedPaths = {};
            m_resolvedFolder = m_themesFolder;
            m_resolvedTheme = m_activeTheme;
            m_resolvedFolderStamp = folderStamp;
        }
        m_resolvedPaths[k] = resolveNoCase(m_themesFolder, name);
    }
    stamp = FileStamp::of(m_resolvedPaths[k]);
    return m_resolvedPaths[k];
}

bool ListFiles::read(const std::filesystem::path& file, EntryList& entries)
{
    entries.clear();
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec) {
        // About 30 bytes a line: room for the text and the lines, so that the list grows once.
        entries.reserve(static_cast<std::size_t>(size / 24), static_cast<std::size_t>(size));
    }
    EntrySink sink(entries);
    if (!readTextLinesInto(file, sink)) {
        entries.clear();
        logWarning("The URL list %s could not be read", file.c_str());
        return false;
    }
    bool sorted = true;
    for (std::size_t i = 1; i < entries.size() && sorted; ++i) {
        sorted = !lessNoCase(entries.view(i), entries.view(i - 1));
    }
    if (!sorted) {
        entries.stableSort(lessNoCase);
    }
    return true;
}

ListFiles::Saved ListFiles::save(UrlListKind kind, ListEntries::List& s, const CompiledIndex* base)
{
    const std::string name = fileName(m_activeTheme, kind);
    if (!isValidFileName(name)) {
        logWarning("The theme's name \"%s\" cannot name a URL list file", m_activeTheme.c_str());
        return Saved::failed;
    }
    std::filesystem::path path = resolveNoCase(m_themesFolder, name);
    // A list not changed here is not written over its file when another program (the theme installer)
    // replaced that file since it was read: that would undo the other program's change with what may
    // be half of an older theme. The next load reads the new file. Nor is a file rewritten that still
    // holds exactly what would be written, so that an unchanged list cannot replace a file that another
    // program puts in place between this check and the write. A file that has gone is written again, as
    // the lists a parent sees are the lists in force.
    const bool unchangedFile = !s.changed && s.stampValid && s.file == path;
    std::optional<std::string> onDisk;
    if (unchangedFile) {
        onDisk = readFileBytes(path);
        const FileStamp now = FileStamp::of(path);
        if (now.exists && now != s.stamp) {
            logDebug("%s was replaced since it was read; not written over", path.c_str());
            return Saved::leftAlone;
        }
    }
    const std::string bytes = encodeList(s.entries);
    if (base != nullptr && s.entries.readsFrom(base)) {
        // Every text was read to be written; the index's pages need not stay in this process.
        base->releaseTexts();
    }
    if (onDisk != bytes) {
        std::error_code ec;
        if (!writeFileAtomically(path, bytes, &ec)) {
            logWarning("The URL list %s could not be saved: %s", path.c_str(), ec.message().c_str());
            return Saved::failed;
        }
    }
    // The next load may keep memory as it is only when the file reads back as memory holds it: sorted,
    // and every entry stored unchanged.
    s.stamp = FileStamp::of(path);
    s.stampValid = s.stamp.exists && s.sorted && s.storable;
    s.file = std::move(path);
    s.changed = false;
    return Saved::written;
}

} // namespace zoobrix
