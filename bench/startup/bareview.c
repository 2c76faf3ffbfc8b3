/* The least a GTK 4 program can do to show a page with the web engine: one window holding one view,
 * which loads the address given on the command line. The start-up benchmark measures it beside the
 * browsers (--bare-view) as the floor that the engine itself sets: its start, its web and network
 * processes, their sandbox and the page.
 *
 * It draws its window as Glimmerwick does (GTK's software renderer without a GL context, the page
 * through shared memory, the graphics device named to the engine), so that the two differ only in what
 * Glimmerwick does beyond showing the page. */

#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit/webkit.h>

/* The machine's only render node; a node that does not exist where there is none; NULL where there are
 * several, and the engine asks the GL driver. */
static gchar* plain_render_device(void)
{
    GDir* folder = g_dir_open("/dev/dri", 0, NULL);
    if (folder == NULL) {
        return g_strdup("/dev/dri/renderD128");
    }
    gchar* found = NULL;
    int nodes = 0;
    for (const gchar* name; (name = g_dir_read_name(folder)) != NULL;) {
        if (g_str_has_prefix(name, "renderD")) {
            ++nodes;
            g_free(found);
            found = g_build_filename("/dev/dri", name, NULL);
        }
    }
    g_dir_close(folder);
    if (nodes == 0) {
        return g_strdup("/dev/dri/renderD128");
    }
    if (nodes > 1) {
        g_free(found);
        return NULL;
    }
    return found;
}

static void activate(GtkApplication* application, gpointer address)
{
    GtkWidget* window = gtk_application_window_new(application);
    GtkWidget* view = webkit_web_view_new();
    gtk_window_set_child(GTK_WINDOW(window), view);
    gtk_window_fullscreen(GTK_WINDOW(window));
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address);
    gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char* argv[])
{
    if (argc != 2) {
        g_printerr("usage: %s ADDRESS\n", argv[0]);
        return 2;
    }
    setenv("GSK_RENDERER", "cairo", 0);
    setenv("GDK_DEBUG", "gl-disable", 0);
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    gchar* device = plain_render_device();
    if (device != NULL) {
        setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", device, 0);
        g_free(device);
    }
    GtkApplication* application = gtk_application_new(NULL, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(activate), argv[1]);
    const int status = g_application_run(G_APPLICATION(application), 0, NULL);
    g_object_unref(application);
    return status;
}
