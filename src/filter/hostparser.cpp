/*
 * Turns the host of an address into one normal spelling, so that different ways of writing the
 * same host compare equal, or refuses it with nullopt. parseHost takes one of three paths: a
 * bracketed IPv6 literal, an opaque host when the scheme is not special, or a domain name. A
 * domain is percent-decoded, converted to ASCII and lower-cased first, and is then tested for
 * forbidden characters and for being an IPv4 address, because decoding and conversion can produce
 * either. The helpers share no state; each works from its arguments.
 */
#include "filter/hostparser.h"

#include "base/ownedptr.h"
#include "base/percentdecoding.h"
#include "base/text.h"
#include "filter/asciitext.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unicode/uidna.h>
#include <vector>

namespace zoobrix {

namespace {

// Keeps empty parts, so "1..2" gives "1", "" and "2", and an empty text gives one empty part. The
// result therefore has at least one element, which lets parseIpv4 call back() unchecked.
std::vector<std::string_view> splitDots(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

// One part of an IPv4 host: decimal, "0x" hexadecimal or "0" octal. Values beyond 2^32 are capped there,
// which every caller treats as too large.
std::optional<std::uint64_t> parseIpv4Number(std::string_view part)
{
    if (part.empty()) {
        return std::nullopt;
    }
    // The prefix picks the radix: "0x7f" is 127, "017" is 15, and a lone "0" stays decimal. After
    // "0x" nothing more is required, so "0x" by itself is 0.
    int radix = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        part.remove_prefix(2);
        radix = 16;
    } else if (part.size() >= 2 && part[0] == '0') {
        part.remove_prefix(1);
        radix = 8;
    }
    constexpr std::uint64_t cap = std::uint64_t{1} << 32;
    std::uint64_t value = 0;
    for (const char c : part) {
        const int digit = hexDigitValue(c);
        if (digit < 0 || digit >= radix) {
            return std::nullopt;
        }
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
        // Capping at every digit keeps the 64-bit value from overflowing however long the part is:
        // the largest intermediate result is 2^32 * 16 + 15.
        if (value > cap) {
            value = cap;
        }
    }
    return value;
}

// Decides whether a domain has to be an IPv4 address. When this is true and parseIpv4 then fails,
// parseHost refuses the host instead of keeping it as a name, so "example.123" is not a domain.
bool endsInNumber(std::string_view domain)
{
    // The last label, not counting one empty label after a trailing dot.
    if (!domain.empty() && domain.back() == '.') {
        domain.remove_suffix(1);
    }
    const std::size_t dot = domain.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
    if (last.empty()) {
        return false;
    }
    bool digits = true;
    for (const char c : last) {
        digits = digits && ascii::isDigit(c);
    }
    return digits || parseIpv4Number(last).has_value();
}

std::string ipv4Text(std::uint32_t address)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += std::to_string((address >> shift) & 0xFF);
        if (shift > 0) {
            text += '.';
        }
    }
    return text;
}

// Accepts one to four parts, where the last one fills the bytes that the others leave. "127.1" has
// two parts: 127 goes to the top byte and 1 fills the lower three, giving 127.0.0.1.
std::optional<std::string> parseIpv4(std::string_view domain)
{
    std::vector<std::string_view> parts = splitDots(domain);
    // One trailing dot is allowed. An empty part anywhere else fails in parseIpv4Number.
    if (parts.back().empty() && parts.size() > 1) {
        parts.pop_back();
    }
    if (parts.size() > 4) {
        return std::nullopt;
    }
    std::array<std::uint64_t, 4> numbers{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto number = parseIpv4Number(parts[i]);
        if (!number) {
            return std::nullopt;
        }
        numbers[i] = *number;
    }
    const std::size_t last = parts.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        if (numbers[i] > 255) {
            return std::nullopt;
        }
    }
    // With n parts the last may take 5 - n bytes: below 2^24 for two parts, below 256 for four.
    // For a single part the limit is 2^32, which is why a value capped at 2^32 is still refused.
    if (numbers[last] >= (std::uint64_t{1} << (8 * (5 - parts.size())))) {
        return std::nullopt;
    }
    std::uint64_t address = numbers[last];
    for (std::size_t i = 0; i < last; ++i) {
        address += numbers[i] << (8 * (3 - i));
    }
    return ipv4Text(static_cast<std::uint32_t>(address));
}

using Ipv6Address = std::array<std::uint16_t, 8>;

// Fills the eight pieces from left to right and notes where "::" stood; the pieces written after
// it are moved to the end once the input is read. Takes the text without its brackets.
std::optional<Ipv6Address> parseIpv6(std::string_view input)
{
    Ipv6Address address{};
    std::size_t pieceIndex = 0;
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    // Reading past the end gives a NUL, so lookahead needs no bounds check. A NUL byte in the
    // input looks the same, so atEnd is what tells the real end.
    const auto at = [&](std::size_t i) { return i < input.size() ? input[i] : '\0'; };
    const auto atEnd = [&](std::size_t i) { return i >= input.size(); };

    if (at(p) == ':') {
        if (at(p + 1) != ':') {
            return std::nullopt;
        }
        // The "::" itself takes up one piece, which stays zero, and compress points to the piece
        // after it. For "::1" the 1 is first stored in piece 1.
        p += 2;
        ++pieceIndex;
        compress = pieceIndex;
    }
    while (!atEnd(p)) {
        if (pieceIndex == 8) {
            return std::nullopt;
        }
        if (at(p) == ':') {
            // A second "::" would leave the number of omitted pieces ambiguous.
            if (compress) {
                return std::nullopt;
            }
            ++p;
            ++pieceIndex;
            compress = pieceIndex;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && !atEnd(p) && hexDigitValue(at(p)) >= 0) {
            value = value * 16 + static_cast<unsigned>(hexDigitValue(at(p)));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            // A dotted IPv4 tail fills two pieces, so it must start at piece 6 or earlier.
            if (length == 0 || pieceIndex > 6) {
                return std::nullopt;
            }
            // The digits just read as hexadecimal are the first decimal number of the tail, so
            // step back and read them again.
            p -= length;
            int numbersSeen = 0;
            while (!atEnd(p)) {
                if (numbersSeen > 0) {
                    if (at(p) == '.' && numbersSeen < 4) {
                        ++p;
                    } else {
                        return std::nullopt;
                    }
                }
                if (!ascii::isDigit(at(p))) {
                    return std::nullopt;
                }
                int piece = -1;
                while (ascii::isDigit(at(p))) {
                    const int number = at(p) - '0';
                    if (piece < 0) {
                        // A number that starts with 0 may have no further digits: "0" passes, "01"
                        // is refused.
                        piece = number;
                    } else if (piece == 0) {
                        return std::nullopt;
                    } else {
                        piece = piece * 10 + number;
                    }
                    if (piece > 255) {
                        return std::nullopt;
                    }
                    ++p;
                }
                address[pieceIndex] = static_cast<std::uint16_t>(address[pieceIndex] * 0x100 + piece);
                ++numbersSeen;
                if (numbersSeen == 2 || numbersSeen == 4) {
                    ++pieceIndex;
                }
            }
            if (numbersSeen != 4) {
                return std::nullopt;
            }
            break;
        }
        if (at(p) == ':') {
            ++p;
            // The URL Standard refuses a ":" at the end; the engine accepts one after a "::" while fewer
            // than eight pieces are written ("[::1:]" is [::1]) and requests that address, so it is read
            // the same way here.
            if (atEnd(p) && (!compress || pieceIndex + 1 >= 8)) {
                return std::nullopt;
            }
        } else if (!atEnd(p)) {
            // Reached by a fifth hex digit as well as by a foreign character, so "12345::" and a
            // zone suffix such as "%1" are refused.
            return std::nullopt;
        }
        address[pieceIndex] = static_cast<std::uint16_t>(value);
        ++pieceIndex;
    }
    if (compress) {
        // Moves the pieces written after "::" to the end, last one first, and the zeros that stood
        // there take their place. "2001:db8::1" has its 1 in piece 3 with compress 3 and
        // pieceIndex 4, so one swap puts it in piece 7.
        std::size_t swaps = pieceIndex - *compress;
        pieceIndex = 7;
        while (pieceIndex != 0 && swaps > 0) {
            std::swap(address[pieceIndex], address[*compress + swaps - 1]);
            --pieceIndex;
            --swaps;
        }
    } else if (pieceIndex != 8) {
        return std::nullopt;
    }
    return address;
}

// An IPv4-mapped address (::ffff:a.b.c.d) reaches the IPv4 address in its last 32 bits: the system
// connects to that address over IPv4.
std::optional<std::uint32_t> mappedIpv4(const Ipv6Address& address)
{
    if (std::any_of(address.begin(), address.begin() + 5, [](std::uint16_t piece) { return piece != 0; }) ||
        address[5] != 0xFFFF) {
        return std::nullopt;
    }
    return (std::uint32_t{address[6]} << 16) | address[7];
}

std::string ipv6Text(const Ipv6Address& address)
{
    // The longest run of two or more zero pieces (the first of equal runs) is written as "::".
    std::size_t bestStart = 8;
    // Starting at 1 leaves a single zero piece written as "0", and the strict comparison below
    // keeps the first of equal runs. A bestStart of 8 means that there is no run to shorten.
    std::size_t bestLength = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < 8 && address[j] == 0) {
            ++j;
        }
        if (j - i > bestLength) {
            bestStart = i;
            bestLength = j - i;
        }
        i = j;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string text = "[";
    bool ignore0 = false;
    for (std::size_t i = 0; i < 8; ++i) {
        if (ignore0 && address[i] == 0) {
            continue;
        }
        ignore0 = false;
        if (i == bestStart) {
            // The piece before has already written its own ":", so one more completes the "::";
            // only a run at the very start needs both. 2001:db8:0:0:1:0:0:1 becomes
            // "2001:db8::1:0:0:1".
            text += (i == 0) ? "::" : ":";
            ignore0 = true;
            continue;
        }
        std::string piece;
        unsigned value = address[i];
        do {
            piece.insert(piece.begin(), digits[value % 16]);
            value /= 16;
        } while (value != 0);
        text += piece;
        if (i != 7) {
            text += ':';
        }
    }
    text += ']';
    return text;
}

// "%" is not in this set, so an opaque host keeps its percent escapes as written.
bool isForbiddenHostCodePoint(unsigned char c)
{
    switch (c) {
    case 0x00:
    case 0x09:
    case 0x0A:
    case 0x0D:
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
        return true;
    default:
        return false;
    }
}

// A "%" that is left after decoding makes the domain fail, so an escaped escape such as "%2541" is
// not decoded a second time.
bool isForbiddenDomainCodePoint(unsigned char c)
{
    return isForbiddenHostCodePoint(c) || c < 0x20 || c == '%' || c == 0x7F;
}

// Besides broken sequences this refuses overlong forms, surrogates and values above 0x10FFFF.
bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            codePoint = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            codePoint = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        const std::uint32_t minimum = length == 2 ? 0x80 : (length == 3 ? 0x800 : 0x10000);
        // The lead byte alone does not rule out overlong forms: E0 80 AF would decode to 0x2F, a
        // "/", but three bytes must give at least 0x800.
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// True when lower-casing is not enough: for a byte outside ASCII, or for a label that begins with
// "xn--" in either letter case.
bool needsIdna(std::string_view domain)
{
    for (const char c : domain) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    // ASCII labels in punycode are validated (and may be refused) by UTS 46 as well.
    for (std::size_t i = 0; i + 4 <= domain.size(); ++i) {
        if ((i == 0 || domain[i - 1] == '.') && ascii::toLower(domain[i]) == 'x' &&
            ascii::toLower(domain[i + 1]) == 'n' && domain[i + 2] == '-' && domain[i + 3] == '-') {
            return true;
        }
    }
    return false;
}

// UTS 46 processing as the URL Standard asks for it: non-transitional, bidi and joiner checks on, no
// hyphen or length checks, no STD3 rules.
std::optional<std::string> domainToAscii(const std::string& domain)
{
    UErrorCode status = U_ZERO_ERROR;
    const OwnedPtr<UIDNA, uidna_close> idna(uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                                                UIDNA_NONTRANSITIONAL_TO_ASCII |
                                                                UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                                            &status));
    if (U_FAILURE(status) || !idna) {
        return std::nullopt;
    }
    // These errors are reported by ICU regardless of the options, so they are masked out here; any
    // other error refuses the name.
    constexpr std::uint32_t ignoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                            UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                            UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    std::string out(domain.size() * 4 + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        // ICU functions do nothing when they are handed a failed status, so the overflow of the
        // first attempt has to be cleared before the second.
        status = U_ZERO_ERROR;
        const int32_t length =
            uidna_nameToASCII_UTF8(idna.get(), domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                   static_cast<int32_t>(out.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
            // On overflow ICU returns the length it needs; the extra byte leaves room for the
            // terminator.
            out.assign(static_cast<std::size_t>(length) + 1, '\0');
            continue;
        }
        // A length of zero means that the mapping removed everything, as with a lone soft hyphen.
        if (U_FAILURE(status) || (info.errors & ~ignoredErrors) != 0 || length <= 0) {
            return std::nullopt;
        }
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return std::nullopt;
}

// Wider than the control characters: DEL and every byte from 0x80 up are included, so non-ASCII
// text in an opaque host is escaped byte by byte.
bool inC0ControlSet(unsigned char c)
{
    return c < 0x20 || c > 0x7E;
}

} // namespace

// special selects the domain rules; without it the host is kept nearly as written. An empty host
// is refused for a special scheme and is HostKind::none otherwise.
std::optional<ParsedHost> parseHost(std::string_view input, bool special)
{
    // Brackets are handled before special is looked at, so an IPv6 literal is read the same way
    // for every scheme.
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') {
            return std::nullopt;
        }
        const auto address = parseIpv6(input.substr(1, input.size() - 2));
        if (!address) {
            return std::nullopt;
        }
        if (const auto ipv4 = mappedIpv4(*address)) {
            return ParsedHost{HostKind::ipv4, ipv4Text(*ipv4)};
        }
        return ParsedHost{HostKind::ipv6, ipv6Text(*address)};
    }
    if (!special) {
        if (input.empty()) {
            return ParsedHost{HostKind::none, {}};
        }
        // Letter case is kept and numbers are not read as IPv4 here. "é" in UTF-8 becomes
        // "%C3%A9".
        std::string text;
        for (const char c : input) {
            const auto u = static_cast<unsigned char>(c);
            if (isForbiddenHostCodePoint(u)) {
                return std::nullopt;
            }
            if (inC0ControlSet(u)) {
                static constexpr char digits[] = "0123456789ABCDEF";
                text += '%';
                text += digits[u >> 4];
                text += digits[u & 0x0F];
            } else {
                text += c;
            }
        }
        return ParsedHost{HostKind::opaque, std::move(text)};
    }
    if (input.empty()) {
        return std::nullopt;
    }

    std::string ascii;
    // Plain ASCII without escapes needs no decoding, UTF-8 check or ICU call.
    if (input.find('%') == std::string_view::npos && !needsIdna(input)) {
        ascii.resize(input.size());
        std::transform(input.begin(), input.end(), ascii.begin(), ascii::toLower);
    } else {
        const std::string domain = percentDecoded(input);
        if (!isValidUtf8(domain)) {
            return std::nullopt;
        }
        // Asked again on the decoded text, since escapes can hide non-ASCII bytes or an "xn--"
        // prefix.
        if (needsIdna(domain)) {
            auto converted = domainToAscii(domain);
            if (!converted) {
                return std::nullopt;
            }
            ascii = std::move(*converted);
        } else {
            ascii.resize(domain.size());
            std::transform(domain.begin(), domain.end(), ascii.begin(), ascii::toLower);
        }
    }
    if (ascii.empty()) {
        return std::nullopt;
    }
    // Must follow decoding and conversion: "a%2Fb" only shows its "/" once decoded.
    for (const char c : ascii) {
        if (isForbiddenDomainCodePoint(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    if (endsInNumber(ascii)) {
        auto text = parseIpv4(ascii);
        if (!text) {
            return std::nullopt;
        }
        return ParsedHost{HostKind::ipv4, std::move(*text)};
    }
    // Trailing dots do not count when hosts are compared. A name that would end in a number without them
    // ("0x7f..") is neither a name nor an address a browser can reach: it is refused.
    std::string_view bare = ascii;
    while (!bare.empty() && bare.back() == '.') {
        bare.remove_suffix(1);
    }
    // endsInNumber drops one dot at most, so for "0x7f.." it saw an empty last label above;
    // without the dots the number shows.
    if (bare.size() != ascii.size() && !bare.empty() && endsInNumber(bare)) {
        return std::nullopt;
    }
    // The text keeps its trailing dots, as bare served only for the check: "example.com." is
    // returned with its dot.
    return ParsedHost{HostKind::domain, std::move(ascii)};
}

} // namespace zoobrix
