#pragma once

#include <string>
#include <string_view>

namespace zoobrix {

// An address percent-decoded the way file names are taken from download addresses: a "%" and the two
// characters after it become that byte (a character that is not hexadecimal counting as 0), and a blank
// written as such ends the text.
std::string percentDecodedToBlank(std::string_view text);

} // namespace zoobrix
