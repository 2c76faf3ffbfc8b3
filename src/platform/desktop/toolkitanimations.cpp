/*
 * Switches off GTK's animations and cursor blinking, but only when GSK_RENDERER is exactly
 * "cairo". Any other value, an unset variable or missing default settings leave GTK as it is.
 */
#include "platform/desktop/toolkitanimations.h"

#include "base/log.h"

#include <cstdlib>
#include <cstring>
#include <gtk/gtk.h>

namespace zoobrix {

void stopToolkitAnimations()
{
    const char* renderer = std::getenv("GSK_RENDERER");
    if (renderer == nullptr || std::strcmp(renderer, "cairo") != 0) {
        return;
    }
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) {
        logDebug("no toolkit settings: the toolkit's animations stay");
        return;
    }
    g_object_set(settings, "gtk-enable-animations", FALSE, "gtk-cursor-blink", FALSE, nullptr);
}

} // namespace zoobrix
