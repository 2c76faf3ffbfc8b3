/*
 * Finds the user behind the client end of a loopback TCP connection by searching the kernel's
 * table as text. owner() reads the table whole and passes it to ownerIn(), which splits each row
 * into columns and compares two of them with endpoint strings built in the kernel's notation. No
 * state is kept between calls. An unreadable table, a missing row and a malformed uid all give
 * nothing.
 */
#include "platform/network/localpeer.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace zoobrix {

namespace {

// "0100007F:1F90": 127.0.0.1 (in the kernel's byte order, as it prints it) and a port in hexadecimal.
std::string loopbackEndpoint(std::uint16_t port)
{
    // Eight digits, a colon, four digits and the final null take 14 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "0100007F:%04X", static_cast<unsigned>(port));
    return text;
}

std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = line.find(' ', start);
        result.push_back(line.substr(start, end - start));
        at = end == std::string_view::npos ? line.size() : end;
    }
    return result;
}

} // namespace

std::optional<uid_t> LocalPeer::ownerIn(std::string_view procNetTcp, std::uint16_t peerPort,
                                        std::uint16_t ourPort)
{
    const std::string local = loopbackEndpoint(peerPort);
    const std::string remote = loopbackEndpoint(ourPort);
    std::size_t at = procNetTcp.find('\n'); // the first line names the columns
    while (at != std::string_view::npos && at < procNetTcp.size()) {
        const std::size_t end = procNetTcp.find('\n', at + 1);
        const std::string_view line =
            procNetTcp.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
        // Moves on before the checks below, so that continue cannot repeat a row.
        at = end;
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
        const std::vector<std::string_view> columns = words(line);
        // The connection also has a row for our own socket, with the ports swapped; matching both
        // columns in this order picks the client's row. The uid is column 7, hence at least 8
        // columns.
        if (columns.size() < 8 || columns[1] != local || columns[2] != remote) {
            continue;
        }
        unsigned long uid = 0;
        const auto [last, error] =
            std::from_chars(columns[7].data(), columns[7].data() + columns[7].size(), uid);
        if (error != std::errc() || last != columns[7].data() + columns[7].size()) {
            return std::nullopt;
        }
        return static_cast<uid_t>(uid);
    }
    return std::nullopt;
}

std::optional<uid_t> LocalPeer::owner(std::uint16_t peerPort, std::uint16_t ourPort)
{
    std::FILE* file = std::fopen("/proc/net/tcp", "re");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, read);
    }
    std::fclose(file);
    return ownerIn(text, peerPort, ourPort);
}

} // namespace zoobrix
