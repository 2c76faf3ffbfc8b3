/*
 * Stores and reads back, as a small text file, the record of what an index was built from. write()
 * puts out the generation, then each list's stamp and path on lines of their own, and read()
 * checks the shape and every number, so that a record is taken whole or not at all.
 */
#include "filter/listsources.h"

#include "common/atomicfile.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

namespace {

// read() compares this whole line, so a change of the layout below needs a different text here.
constexpr std::string_view firstLine = "ZoobrixListSources 1";

template <class Number> bool parseNumber(std::string_view text, Number& value)
{
    // The whole text must be used up: "12x", an empty field and a number too big for the type all
    // fail.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    // The lines are views into text, so the caller must keep its bytes while using them.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            return {}; // a file cut short: its last line has no end
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace

std::filesystem::path ListSources::fileFor(const std::filesystem::path& index)
{
    std::filesystem::path file = index;
    file += ".sources";
    return file;
}

std::optional<ListSources> ListSources::read(const std::filesystem::path& file)
{
    const std::optional<std::string> bytes = readFileBytes(file);
    if (!bytes) {
        return std::nullopt;
    }
    // The first line, the generation, two lines a list (the stamp, then the path), and "End".
    const std::vector<std::string_view> lines = splitLines(*bytes);
    // With three lists this asks for nine lines. The count is tested first, since front() and
    // back() need a line to be there.
    if (lines.size() != 3 + 2 * listCount || lines.front() != firstLine || lines.back() != "End") {
        return std::nullopt;
    }
    ListSources sources;
    if (!parseNumber(lines[1], sources.generation)) {
        return std::nullopt;
    }
    for (std::size_t k = 0; k < listCount; ++k) {
        std::string_view stampLine = lines[2 + 2 * k];
        Source& source = sources.lists[k];
        std::array<std::string_view, 6> fields;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            // When the blanks run out, the remaining fields come out empty and fail as numbers;
            // text left over after the sixth field is refused below.
            const std::size_t blank = stampLine.find(' ');
            fields[f] = stampLine.substr(0, blank);
            stampLine = blank == std::string_view::npos ? std::string_view() : stampLine.substr(blank + 1);
        }
        int exists = 0;
        if (!stampLine.empty() || !parseNumber(fields[0], exists) || exists < 0 || exists > 1 ||
            !parseNumber(fields[1], source.stamp.device) || !parseNumber(fields[2], source.stamp.inode) ||
            !parseNumber(fields[3], source.stamp.size) || !parseNumber(fields[4], source.stamp.modifiedNs) ||
            !parseNumber(fields[5], source.stamp.changedNs)) {
            return std::nullopt;
        }
        source.stamp.exists = exists == 1;
        source.file = std::string(lines[3 + 2 * k]);
    }
    return sources;
}

bool ListSources::write(const std::filesystem::path& file) const
{
    std::string text(firstLine);
    text += '\n';
    text += std::to_string(generation) + '\n';
    for (const Source& source : lists) {
        const std::string& path = source.file.native();
        // The length is given because the set contains a null character, at which a plain literal
        // would end.
        if (path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            return false; // a file name that a line cannot hold
        }
        const FileStamp& s = source.stamp;
        // The order must match the fields that read() expects: exists, device, inode, size,
        // modifiedNs, changedNs.
        text += std::to_string(s.exists ? 1 : 0) + ' ' + std::to_string(s.device) + ' ' +
                std::to_string(s.inode) + ' ' + std::to_string(s.size) + ' ' + std::to_string(s.modifiedNs) +
                ' ' + std::to_string(s.changedNs) + '\n';
        text += path + '\n';
    }
    text += "End\n";
    return writeFileAtomically(file, text);
}

} // namespace zoobrix
