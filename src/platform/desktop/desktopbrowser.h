#pragma once

#include <filesystem>

namespace zoobrix {

// The desktop's web browser: the application the desktop opens web addresses with, or else HTML files.
// A kiosk set-up may have none.
class DesktopBrowser
{
public:
    DesktopBrowser() = default;
    virtual ~DesktopBrowser() = default;
    DesktopBrowser(const DesktopBrowser&) = delete;
    DesktopBrowser& operator=(const DesktopBrowser&) = delete;

    // Whether the desktop has a web browser.
    virtual bool available() const;
    // Opens a local page in it; false when none could be started.
    virtual bool open(const std::filesystem::path& page);
};

} // namespace zoobrix
