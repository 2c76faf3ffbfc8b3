// The least a GTK 4 program can do to show a page with the web engine: one window holding one view,
// which loads the address given on the command line. The start-up benchmark measures it beside the
// browsers (--bare-view) as the floor that the engine itself sets: its start, its web and network
// processes, their sandbox and the page.
//
// It draws its window with the program's own drawing set-up (GTK's software renderer without a GL
// context, the page through shared memory, the graphics device named to the engine), compiled in alone,
// so that the two differ only in what Glimmerwick does beyond showing the page.

#include "platform/desktop/toolkitsetup.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace {

void activate(GtkApplication* application, gpointer address)
{
    GtkWidget* window = gtk_application_window_new(application);
    GtkWidget* view = webkit_web_view_new();
    gtk_window_set_child(GTK_WINDOW(window), view);
    gtk_window_fullscreen(GTK_WINDOW(window));
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), static_cast<const char*>(address));
    gtk_window_present(GTK_WINDOW(window));
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        g_printerr("usage: %s ADDRESS\n", argv[0]);
        return 2;
    }
    zoobrix::useSoftwareWindowDrawing();
    GtkApplication* application = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(activate), argv[1]);
    const int status = g_application_run(G_APPLICATION(application), 0, nullptr);
    g_object_unref(application);
    return status;
}
