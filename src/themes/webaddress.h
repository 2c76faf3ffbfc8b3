#pragma once

#include <string>
#include <string_view>

namespace zoobrix {

// How the favourite editor and the URL list pages look at the beginning of an address a parent typed.
// Letter case counts everywhere: "HTTP://" is no "http://".
namespace webaddress {

inline constexpr std::string_view httpPrefix = "http://";
inline constexpr std::string_view httpsPrefix = "https://";

// The address one folder higher: the text up to and including its last "/" before the last character. The
// scheme and its "://" are never cut into, so a bare site stays as it is, and so does a text of 8 characters
// or fewer: "http://site/a/b" gives "http://site/a/", then "http://site/", and then nothing changes.
std::string oneLevelUp(std::string_view text);

// The wizard's test: "http://" anywhere in the text, or "https://" at its beginning.
bool namesWebAddress(std::string_view text);
// The test of the edit page and the URL lists: "http://" or "https://" at the beginning.
bool beginsWithWebScheme(std::string_view text);
// "http://" put in front of text.
std::string withHttp(std::string_view text);
// Whether text holds nothing but blanks.
bool blank(std::string_view text);

} // namespace webaddress
} // namespace zoobrix
