#pragma once

#include <string>
#include <string_view>

namespace zoobrix {

// Text data files are 8-bit Windows-1252; in memory every string is UTF-8.
// The five byte values that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// C1 control characters of the same value, so any byte sequence survives a round trip unchanged.

// Bytes of a Windows-1252 text as UTF-8.
std::string windows1252ToUtf8(std::string_view bytes);

// UTF-8 text as Windows-1252 bytes. A character that Windows-1252 cannot hold, and a byte that is not
// valid UTF-8, is written as '?'. When lossy is given it is set to whether that happened.
std::string utf8ToWindows1252(std::string_view utf8, bool* lossy = nullptr);

// Upper case as the Western ANSI code page has it (a-z, the accented letters, š œ ž ÿ); every other
// character is left as it is. Input and output are UTF-8.
std::string toUpperAnsi(std::string_view utf8);
std::string toLowerAnsi(std::string_view utf8);

// Comparisons that ignore letter case by the same rules. compareNoCase returns <0, 0 or >0.
int compareNoCase(std::string_view a, std::string_view b);
bool equalsNoCase(std::string_view a, std::string_view b);
// Whether text occurs in haystack, letter case ignored. An empty text occurs nowhere.
bool containsNoCase(std::string_view haystack, std::string_view text);

} // namespace zoobrix
