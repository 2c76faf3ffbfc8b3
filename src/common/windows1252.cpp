/*
 * Converts text between Windows-1252 and UTF-8 and compares it without regard to letter case. Both
 * jobs go through code points: decodeUtf8 reads one character, a table or case function maps it,
 * and the result is written or compared. Bytes that are not valid UTF-8 do not stop the work; they
 * become "?" in Windows-1252, are copied by the case functions and count as characters of their
 * own in comparisons. The case rules are fixed here and do not depend on the system locale.
 */
#include "common/windows1252.h"

#include <array>
#include <cstdint>

namespace zoobrix {
namespace {

// Code points of the bytes 0x80 to 0x9F; the undefined ones map to the C1 control of the same value.
constexpr std::array<char32_t, 32> highTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Lies above the last Unicode code point, 0x10FFFF, so it cannot be mistaken for a decoded
// character.
constexpr char32_t invalidCodePoint = 0xFFFFFFFF;

// The lead byte tells the length and each later byte carries six bits: 0xE9 (é) becomes 0xC3 (0xC0
// | 3) and 0xA9 (0x80 | 0x29).
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 character at pos and advances pos. A byte that does not start a valid sequence
// gives invalidCodePoint and advances by one.
char32_t decodeUtf8(std::string_view s, std::size_t& pos)
{
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return invalidCodePoint;
    }
    // The sequence is cut off by the end of the text. Advancing by one byte, here and below, lets
    // a valid character right after a bad byte still be read: in E2 41 the "A" is kept.
    if (pos + static_cast<std::size_t>(length) > s.size()) {
        ++pos;
        return invalidCodePoint;
    }
    for (int i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return invalidCodePoint;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum refuses overlong forms, such as C0 80 for 0. Values past the Unicode range and
    // surrogates are no characters either.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return invalidCodePoint;
    }
    pos += static_cast<std::size_t>(length);
    return cp;
}

// Returns a byte value from 0 to 255, or -1 when there is none. Code points 0x80 to 0x9F are not
// passed straight through but looked up, so only those in the table have a byte.
int encodeWindows1252(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<int>(cp);
    }
    for (std::size_t i = 0; i < highTable.size(); ++i) {
        if (highTable[i] == cp) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

char32_t upperCodePoint(char32_t cp)
{
    if (cp >= 'a' && cp <= 'z') {
        return cp - 0x20;
    }
    if (cp < 0x80) {
        return cp;
    }
    // In this block the small letter lies 0x20 above its capital: é (0xE9) gives É (0xC9). 0xF7 is
    // the division sign, not a letter, and ß (0xDF) lies outside the range and stays as it is.
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) {
        return cp - 0x20;
    }
    // These pairs do not follow the 0x20 distance and are listed one by one; lowerCodePoint must
    // hold the same pairs the other way round.
    switch (cp) {
    case 0x0161:
        return 0x0160;
    case 0x0153:
        return 0x0152;
    case 0x017E:
        return 0x017D;
    case 0x00FF:
        return 0x0178;
    default:
        return cp;
    }
}

char32_t lowerCodePoint(char32_t cp)
{
    if (cp >= 'A' && cp <= 'Z') {
        return cp + 0x20;
    }
    if (cp < 0x80) {
        return cp;
    }
    // 0xD7 is the multiplication sign, the counterpart of 0xF7 in upperCodePoint.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) {
        return cp + 0x20;
    }
    switch (cp) {
    case 0x0160:
        return 0x0161;
    case 0x0152:
        return 0x0153;
    case 0x017D:
        return 0x017E;
    case 0x0178:
        return 0x00FF;
    default:
        return cp;
    }
}

template <typename Map> std::string mapCase(std::string_view utf8, Map map)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // decodeUtf8 moves pos on, so the start is kept to copy an invalid byte unchanged.
        const std::size_t start = pos;
        const char32_t cp = decodeUtf8(utf8, pos);
        if (cp == invalidCodePoint) {
            out.push_back(utf8[start]);
        } else {
            appendUtf8(out, map(cp));
        }
    }
    return out;
}

// Upper-cased code point of the character at pos (invalid bytes stand for themselves, above every
// real code point so they sort consistently).
char32_t nextUpper(std::string_view s, std::size_t& pos)
{
    const auto b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
        ++pos;
        return (b >= 'a' && b <= 'z') ? b - 0x20u : b;
    }
    const std::size_t start = pos;
    const char32_t cp = decodeUtf8(s, pos);
    if (cp == invalidCodePoint) {
        // Adding the byte keeps different invalid bytes apart; invalidCodePoint itself would make
        // them all equal.
        return 0x110000u + static_cast<unsigned char>(s[start]);
    }
    return upperCodePoint(cp);
}

} // namespace

std::string windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // Room for some two- and three-byte characters; the string grows when the text has more.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else if (b < 0xA0) {
            appendUtf8(out, highTable[b - 0x80]);
        } else {
            // From 0xA0 on, the byte value is the code point.
            appendUtf8(out, b);
        }
    }
    return out;
}

std::string utf8ToWindows1252(std::string_view utf8, bool* lossy)
{
    std::string out;
    out.reserve(utf8.size());
    bool lost = false;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[pos]);
        if (b < 0x80) {
            out.push_back(utf8[pos]);
            ++pos;
            continue;
        }
        const char32_t cp = decodeUtf8(utf8, pos);
        const int encoded = cp == invalidCodePoint ? -1 : encodeWindows1252(cp);
        if (encoded < 0) {
            out.push_back('?');
            lost = true;
        } else {
            out.push_back(static_cast<char>(encoded));
        }
    }
    // Written in both cases, so the caller need not set it beforehand.
    if (lossy != nullptr) {
        *lossy = lost;
    }
    return out;
}

std::string toUpperAnsi(std::string_view utf8)
{
    return mapCase(utf8, upperCodePoint);
}

std::string toLowerAnsi(std::string_view utf8)
{
    return mapCase(utf8, lowerCodePoint);
}

// Orders by upper-cased code point, not by a dictionary: "a_" comes after "ab", since "_" is 0x5F
// and "B" is 0x42.
int compareNoCase(std::string_view a, std::string_view b)
{
    // Equal ASCII bytes are equal letters whatever the case rules: a long common beginning (neighbours in
    // a sorted list of a million addresses) is passed at once.
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i] && static_cast<unsigned char>(a[i]) < 0x80) {
        ++i;
    }
    // The skipping stops before the first non-ASCII byte, because é (C3 A9) and É (C3 89) share
    // their lead byte; starting after it would leave two stray bytes that differ.
    std::size_t j = i;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = nextUpper(a, i);
        const char32_t cb = nextUpper(b, j);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    // One text has run out with all before it equal, so the longer one comes later.
    if (i < a.size()) {
        return 1;
    }
    if (j < b.size()) {
        return -1;
    }
    return 0;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // Every pair of letters that differ only in case has the same UTF-8 length.
    return a.size() == b.size() && compareNoCase(a, b) == 0;
}

bool containsNoCase(std::string_view haystack, std::string_view text)
{
    if (text.empty()) {
        return false;
    }
    // Both sides are upper-cased in full, so each call builds two new strings.
    return toUpperAnsi(haystack).find(toUpperAnsi(text)) != std::string::npos;
}

} // namespace zoobrix
