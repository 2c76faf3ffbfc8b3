#pragma once

#include <filesystem>
#include <string>

namespace zoobrix {

// A new message in the desktop's mail program, through xdg-email: the parent sees the mail program's
// window with the subject, the text and the attachment filled in, and sends it (or not) there.
class MailComposer
{
public:
    static constexpr const char* program = "xdg-email";

    // Whether the desktop offers the hand-over at all (xdg-email can be found).
    static bool available();
    // Hands the message over; false when that failed (no xdg-email, no mail program, an error).
    static bool compose(const std::string& subject, const std::string& body,
                        const std::filesystem::path& attachment);
};

} // namespace zoobrix
