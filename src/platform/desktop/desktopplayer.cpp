#include "platform/desktop/desktopplayer.h"

#include "base/glibptr.h"
#include "base/log.h"

#include <gio/gio.h>

namespace zoobrix {

namespace {

void onLaunched(GAppLaunchContext*, GAppInfo*, GVariant* platformData, gpointer pid)
{
    gint32 value = 0;
    if (platformData != nullptr && g_variant_lookup(platformData, "pid", "i", &value)) {
        *static_cast<int*>(pid) = value;
    }
}

} // namespace

std::optional<SystemPlayer::Started> DesktopPlayer::open(const std::filesystem::path& file)
{
    gboolean uncertain = FALSE;
    const GCharPtr type(g_content_type_guess(file.c_str(), nullptr, 0, &uncertain));
    GObjectPtr<GAppInfo> application(g_app_info_get_default_for_type(type.get(), FALSE));
    if (!application) {
        logWarning("no application of the desktop opens %s (%s)", file.c_str(), type.get());
        return std::nullopt;
    }
    GObjectPtr<GFile> target(g_file_new_for_path(file.c_str()));
    GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
    Started started;
    const gulong handler = g_signal_connect(context.get(), "launched", G_CALLBACK(&onLaunched), &started.pid);
    GList files{target.get(), nullptr, nullptr};
    GErrorPtr error;
    const gboolean launched = g_app_info_launch(application.get(), &files, context.get(), outPtr(error));
    g_signal_handler_disconnect(context.get(), handler);
    if (!launched) {
        logWarning("%s could not open %s: %s", g_app_info_get_name(application.get()), file.c_str(),
                   messageOf(error));
        return std::nullopt;
    }
    return started;
}

} // namespace zoobrix
