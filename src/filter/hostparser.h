#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

// The kinds of host an address can name.
enum class HostKind : std::uint8_t
{
    none,   // no host (about:, data:, file:///...)
    domain, // an ASCII (punycode) domain name in lower case
    ipv4,   // dotted decimal, also for an IPv4-mapped IPv6 address
    ipv6,   // bracketed, compressed, lower case
    opaque  // the host of an address of another scheme, percent-encoded as written
};

struct ParsedHost
{
    HostKind kind = HostKind::none;
    std::string text;
};

// Parses a host as a web engine does: percent-decoding, full-width and ideographic dots, IDN names to
// punycode (UTS 46, non-transitional), IPv4 addresses written in decimal, hexadecimal, octal or shortened
// form, IPv6 addresses. Returns nothing when the host cannot be parsed (forbidden characters, a malformed
// number, an IDN label that does not validate). A trailing dot of a domain is kept here.
// An IPv4-mapped IPv6 address ([::ffff:192.0.2.1], [::ffff:c000:201] or any other spelling of it) is
// returned as the IPv4 address it reaches, so that one address has one form. Other IPv6 addresses that
// carry an IPv4 address ([::192.0.2.1], [64:ff9b::192.0.2.1]) stay IPv6: whether they reach it depends on
// the network, not on the address.
// special: the host of an http, https, ftp, ws, wss or file address; other hosts are kept opaque.
std::optional<ParsedHost> parseHost(std::string_view input, bool special);

} // namespace zoobrix
