#include "browser/helpopening.h"

#include <glib.h>
#include <memory>
#include <system_error>

namespace zoobrix {

HelpOpening::Way HelpOpening::choose(const std::filesystem::path& startPage, bool desktopBrowserAvailable)
{
    std::error_code ec;
    if (startPage.empty() || !std::filesystem::is_regular_file(startPage, ec)) {
        return Way::notInstalled;
    }
    return desktopBrowserAvailable ? Way::desktopBrowser : Way::ownWindow;
}

std::string HelpOpening::addressOf(const std::filesystem::path& startPage)
{
    if (!startPage.is_absolute()) {
        return {};
    }
    const std::unique_ptr<gchar, decltype(&g_free)> uri(
        g_filename_to_uri(startPage.c_str(), nullptr, nullptr), &g_free);
    return uri ? std::string(uri.get()) : std::string();
}

} // namespace zoobrix
