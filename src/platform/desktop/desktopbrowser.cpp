#include "platform/desktop/desktopbrowser.h"

#include "base/log.h"
#include "platform/handlerguard.h"

#include <gio/gio.h>
#include <memory>

namespace zoobrix {

namespace {

struct GObjectDeleter
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfoPtr = std::unique_ptr<GAppInfo, GObjectDeleter>;
using LaunchContextPtr = std::unique_ptr<GAppLaunchContext, GObjectDeleter>;

struct GErrorDeleter
{
    void operator()(GError* error) const { g_error_free(error); }
};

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
    const std::unique_ptr<gchar, decltype(&g_free)> uri(g_filename_to_uri(page.c_str(), nullptr, nullptr),
                                                        &g_free);
    if (!uri) {
        logWarning("%s cannot be written as an address", page.c_str());
        return false;
    }
    const LaunchContextPtr context(g_app_launch_context_new());
    GList uris{uri.get(), nullptr, nullptr};
    GError* raw = nullptr;
    const gboolean launched = g_app_info_launch_uris(application.get(), &uris, context.get(), &raw);
    const std::unique_ptr<GError, GErrorDeleter> error(raw);
    if (!launched) {
        logWarning("%s could not open %s: %s", g_app_info_get_name(application.get()), page.c_str(),
                   error ? error->message : "");
        return false;
    }
    return true;
}

} // namespace zoobrix
