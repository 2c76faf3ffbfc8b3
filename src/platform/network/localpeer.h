#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace zoobrix {

// Who is at the other end of a connection made to us over 127.0.0.1: the kernel's table of TCP
// connections names the user that owns each socket.
class LocalPeer
{
public:
    // The user owning the socket at 127.0.0.1:peerPort that is connected to 127.0.0.1:ourPort, read from
    // the text of /proc/net/tcp; nothing when no such connection is listed.
    static std::optional<uid_t> ownerIn(std::string_view procNetTcp, std::uint16_t peerPort,
                                        std::uint16_t ourPort);
    // The same, from the kernel's table as it is now. Never throws.
    static std::optional<uid_t> owner(std::uint16_t peerPort, std::uint16_t ourPort);
};

} // namespace zoobrix
