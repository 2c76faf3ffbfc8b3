#pragma once

#include "platform/desktop/systemplayer.h"

namespace zoobrix {

// The desktop's default application for a file's kind, as the file manager would open it.
class DesktopPlayer final : public SystemPlayer
{
public:
    std::optional<Started> open(const std::filesystem::path& file) override;
};

} // namespace zoobrix
