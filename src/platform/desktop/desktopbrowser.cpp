#include "platform/desktop/desktopbrowser.h"

#include "base/glibptr.h"
#include "base/log.h"

#include <gio/gio.h>

namespace zoobrix {

namespace {

using AppInfoPtr = GObjectPtr<GAppInfo>;

// The desktop's default for http: addresses, or else for HTML files.
AppInfoPtr defaultBrowser()
{
    AppInfoPtr application(g_app_info_get_default_for_uri_scheme("http"));
    if (!application) {
        application.reset(g_app_info_get_default_for_type("text/html", FALSE));
    }
    return application;
}

} // namespace

bool DesktopBrowser::available() const
{
    return defaultBrowser() != nullptr;
}

bool DesktopBrowser::open(const std::filesystem::path& page)
{
    const AppInfoPtr application = defaultBrowser();
    if (!application) {
        logDebug("the desktop has no web browser for %s", page.c_str());
        return false;
    }
    const GCharPtr uri(g_filename_to_uri(page.c_str(), nullptr, nullptr));
    if (!uri) {
        logWarning("%s cannot be written as an address", page.c_str());
        return false;
    }
    const GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
    GList uris{uri.get(), nullptr, nullptr};
    GErrorPtr error;
    if (!g_app_info_launch_uris(application.get(), &uris, context.get(), outPtr(error))) {
        logWarning("%s could not open %s: %s", g_app_info_get_name(application.get()), page.c_str(),
                   messageOf(error));
        return false;
    }
    return true;
}

} // namespace zoobrix
