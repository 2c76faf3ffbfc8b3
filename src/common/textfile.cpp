/*
 * Reads text files in blocks, cuts them into lines and writes lines back as one block of bytes.
 * Both reading and splitLines run through LineSplitter, which hands each finished line to a
 * LineSink; VectorSink is the sink that collects them in a vector. finish must follow the last
 * block, on the splitter first and then on the VectorSink, or an unended last line is lost and old
 * entries remain. Conversion to UTF-8 happens per line, on file reads only.
 */
#include "common/textfile.h"

#include "common/atomicfile.h"
#include "common/windows1252.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zoobrix {
namespace {

// Lines into a vector. The strings already in lines are used again, so reading a long list anew into the
// same vector needs little new memory.
class VectorSink : public LineSink
{
public:
    explicit VectorSink(std::vector<std::string>& lines) : m_lines(lines) {}
    void addLine(std::string_view line) override
    {
        if (m_count == m_lines.size()) {
            m_lines.emplace_back();
        }
        // assign copies the text, as the view may point into a buffer that the next block
        // overwrites, and reuses the memory the string already has.
        m_lines[m_count].assign(line);
        ++m_count;
    }
    // Drops what lines held beyond the lines read.
    void finish() { m_lines.resize(m_count); }

private:
    std::vector<std::string>& m_lines;
    std::size_t m_count = 0;
};

// Splits bytes into lines by the line rules, fed block by block.
class LineSplitter
{
public:
    LineSplitter(LineSink& sink, bool toUtf8) : m_sink(sink), m_toUtf8(toUtf8) {}

    // Returns false once a NUL byte has ended the text; later blocks are not looked at.
    bool feed(std::string_view chunk)
    {
        std::size_t i = 0;
        // The previous block ended in CR, so this LF belongs to the same line end: "a\r" followed
        // by "\nb" gives "a" and "b" with no empty line between them.
        if (m_afterCr && !chunk.empty() && chunk.front() == '\n') {
            i = 1;
        }
        m_afterCr = false;
        while (i < chunk.size()) {
            std::size_t j = i;
            bool ascii = true;
            while (j < chunk.size() && chunk[j] != '\r' && chunk[j] != '\n' && chunk[j] != '\0') {
                ascii = ascii && static_cast<unsigned char>(chunk[j]) < 0x80;
                ++j;
            }
            const std::string_view segment = chunk.substr(i, j - i);
            if (j == chunk.size()) {
                // The line may go on in the next block, so its start is kept, together with
                // whether it has been pure ASCII so far.
                m_pending += segment;
                m_pendingAscii = m_pendingAscii && ascii;
                return true;
            }
            if (chunk[j] == '\0') {
                m_pending += segment;
                m_pendingAscii = m_pendingAscii && ascii;
                m_ended = true;
                return false;
            }
            // A line that lies wholly in this block is passed on without being copied into
            // m_pending.
            if (m_pending.empty()) {
                emit(segment, ascii);
            } else {
                m_pending += segment;
                emit(m_pending, m_pendingAscii && ascii);
                m_pending.clear();
                m_pendingAscii = true;
            }
            i = j + 1;
            if (chunk[j] == '\r') {
                if (i < chunk.size() && chunk[i] == '\n') {
                    ++i;
                } else if (i == chunk.size()) {
                    // Whether an LF follows can only be seen in the next block.
                    m_afterCr = true;
                }
            }
        }
        return true;
    }

    // Takes the last line without an ending.
    void finish()
    {
        if (!m_pending.empty()) {
            emit(m_pending, m_pendingAscii);
            m_pending.clear();
        }
    }

private:
    void emit(std::string_view line, bool ascii)
    {
        // ASCII bytes are the same in Windows-1252 and UTF-8, so such lines skip the conversion.
        if (ascii || !m_toUtf8) {
            m_sink.addLine(line);
        } else {
            m_sink.addLine(windows1252ToUtf8(line));
        }
    }

    LineSink& m_sink;
    bool m_toUtf8;
    std::string m_pending; // the start of a line that goes on in the next block
    bool m_pendingAscii = true;
    bool m_afterCr = false;
    bool m_ended = false;
};

} // namespace

std::vector<std::string> splitLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    VectorSink sink(lines);
    LineSplitter splitter(sink, false);
    splitter.feed(bytes);
    splitter.finish();
    sink.finish();
    return lines;
}

bool readTextLinesInto(const std::filesystem::path& path, std::vector<std::string>& lines)
{
    VectorSink sink(lines);
    const bool ok = readTextLinesInto(path, static_cast<LineSink&>(sink));
    sink.finish();
    // Lines read before an error are dropped, so a caller never gets part of a file as if it were
    // the whole.
    if (!ok) {
        lines.clear();
    }
    return ok;
}

bool readTextLinesInto(const std::filesystem::path& path, LineSink& sink)
{
    // Without O_NONBLOCK, opening a named pipe that has no writer would wait here before the file
    // type could be checked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info
    {};
    // The check is made on the open descriptor, so it concerns the very file that is read. A
    // directory can be opened for reading too and is turned away here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    LineSplitter splitter(sink, true);
    std::string block(std::size_t{1} << 20, '\0');
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0) {
            // A signal interrupted the call before any data came; this is no read error, so the
            // read is repeated.
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        if (got == 0 || !splitter.feed(std::string_view(block.data(), static_cast<std::size_t>(got)))) {
            break;
        }
    }
    ::close(fd);
    // Needed after the end of the file, a NUL byte and a read error alike: the text still pending
    // goes to the sink as the last line.
    splitter.finish();
    return ok;
}

std::optional<std::vector<std::string>> readTextLines(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    if (!readTextLinesInto(path, lines)) {
        return std::nullopt;
    }
    return lines;
}

std::string encodeTextLines(const std::vector<std::string>& lines)
{
    std::size_t size = 0;
    for (const std::string& line : lines) {
        // An upper limit, as a character takes one byte in Windows-1252 and at least one in UTF-8;
        // the 2 is for CR LF. The buffer thus need not grow.
        size += line.size() + 2;
    }
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& line : lines) {
        bytes += utf8ToWindows1252(line);
        bytes += "\r\n";
    }
    return bytes;
}

bool writeTextLines(const std::filesystem::path& path, const std::vector<std::string>& lines)
{
    return writeFileAtomically(path, encodeTextLines(lines));
}

} // namespace zoobrix
