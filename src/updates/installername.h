#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

// The name under which an update installer is kept in the downloads folder.
class InstallerName
{
public:
    // The address percent-decoded (a "%" and the two characters after it become that byte, a character
    // that is not hexadecimal counting as 0; a blank written as such ends the text), then the part after
    // its last "/". Nothing when that name is empty, only dots, or holds "\", "/", ":" or a control
    // character: such a name could leave the folder or is no file name at all.
    static std::optional<std::string> fromAddress(std::string_view address);
};

} // namespace zoobrix
