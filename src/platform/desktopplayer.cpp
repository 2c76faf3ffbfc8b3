/*
 * Opens a file with the desktop's default application through GIO. open() guesses the content
 * type, looks up the application and launches it with a context whose "launched" signal lets
 * onLaunched fill in the process id. When no application is found or the launch fails, the result
 * is empty and a debug line is logged.
 */
#include "platform/desktopplayer.h"

#include "platform/handlerguard.h"

#include <gio/gio.h>
#include <memory>

namespace zoobrix {

namespace {

template <class T> struct GObjectDeleter
{
    void operator()(T* object) const { g_object_unref(object); }
};
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// A GError is not a GObject, so it cannot share the deleter above.
struct GErrorDeleter
{
    void operator()(GError* error) const { g_error_free(error); }
};

void onLaunched(GAppLaunchContext*, GAppInfo*, GVariant* platformData, gpointer pid)
{
    // Without a "pid" entry of type "i" the caller's value keeps its initial 0.
    gint32 value = 0;
    if (platformData != nullptr && g_variant_lookup(platformData, "pid", "i", &value)) {
        *static_cast<int*>(pid) = value;
    }
}

} // namespace

std::optional<SystemPlayer::Started> DesktopPlayer::open(const std::filesystem::path& file)
{
    gboolean uncertain = FALSE;
    // With no data passed, the guess rests on the file name alone.
    std::unique_ptr<gchar, decltype(&g_free)> type(g_content_type_guess(file.c_str(), nullptr, 0, &uncertain),
                                                   &g_free);
    GObjectPtr<GAppInfo> application(g_app_info_get_default_for_type(type.get(), FALSE));
    if (!application) {
        g_log(logDomain, G_LOG_LEVEL_DEBUG, "no application of the desktop opens %s (%s)", file.c_str(),
              type.get());
        return std::nullopt;
    }
    GObjectPtr<GFile> target(g_file_new_for_path(file.c_str()));
    GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
    Started started;
    const gulong handler = g_signal_connect(context.get(), "launched", G_CALLBACK(&onLaunched), &started.pid);
    GList files{target.get(), nullptr, nullptr};
    GError* raw = nullptr;
    const gboolean launched = g_app_info_launch(application.get(), &files, context.get(), &raw);
    // The handler points into the local started, so it must be cut off before this function
    // returns.
    g_signal_handler_disconnect(context.get(), handler);
    std::unique_ptr<GError, GErrorDeleter> error(raw);
    if (!launched) {
        g_log(logDomain, G_LOG_LEVEL_DEBUG, "%s could not open %s: %s",
              g_app_info_get_name(application.get()), file.c_str(), error ? error->message : "");
        return std::nullopt;
    }
    return started;
}

} // namespace zoobrix
