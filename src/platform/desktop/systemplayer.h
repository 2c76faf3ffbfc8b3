#pragma once

#include <filesystem>
#include <optional>

namespace zoobrix {

// The desktop's own player for a file: the application the desktop opens such files with.
class SystemPlayer
{
public:
    struct Started
    {
        int pid = 0; // the process started, 0 when the desktop did not say
    };

    virtual ~SystemPlayer() = default;
    // Opens file with the desktop's default application for its kind; nothing when none could be started.
    virtual std::optional<Started> open(const std::filesystem::path& file) = 0;
};

} // namespace zoobrix
