/*
 * Chooses where the help opens and turns the path of its start page into a file URI.
 */
#include "browser/helpopening.h"

#include "base/glibptr.h"

#include <glib.h>
#include <system_error>

namespace zoobrix {

HelpOpening::Way HelpOpening::choose(const std::filesystem::path& startPage, bool desktopBrowserAvailable)
{
    std::error_code ec;
    // With the error code, a failing file check yields false instead of throwing, and counts as
    // not installed.
    if (startPage.empty() || !std::filesystem::is_regular_file(startPage, ec)) {
        return Way::notInstalled;
    }
    return desktopBrowserAvailable ? Way::desktopBrowser : Way::ownWindow;
}

std::string HelpOpening::addressOf(const std::filesystem::path& startPage)
{
    // g_filename_to_uri() accepts only absolute paths.
    if (!startPage.is_absolute()) {
        return {};
    }
    const GCharPtr uri(g_filename_to_uri(startPage.c_str(), nullptr, nullptr));
    return uri ? std::string(uri.get()) : std::string();
}

} // namespace zoobrix
