/*
 * Works out the growing pause between restarts and carries it as decimal milliseconds in text.
 */
#include "watchdog/restartpause.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace zoobrix {

RestartPause::Milliseconds RestartPause::next(std::optional<Milliseconds> previous, Milliseconds ran)
{
    if (!previous || ran >= settled) {
        return first;
    }
    // Gives 300, 600, 1200 and so on; after 38400 the doubled 76800 is cut to 60000. A previous
    // pause of 0 is raised to 300.
    return std::clamp(*previous * 2, first, longest);
}

std::optional<RestartPause::Milliseconds> RestartPause::read(const char* text)
{
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    long long value = 0;
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    // Text after the digits, as in "300ms", makes the whole value unreadable.
    if (error != std::errc() || last != end || value < 0) {
        return std::nullopt;
    }
    return std::min(Milliseconds(value), longest);
}

std::string RestartPause::write(Milliseconds pause)
{
    return std::to_string(pause.count());
}

} // namespace zoobrix
