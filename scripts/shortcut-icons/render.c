/* Renders an SVG picture to a PNG and to a Windows icon of the same size. */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char* argv[])
{
    if (argc != 5) {
        fprintf(stderr, "usage: render SVG SIZE PNG ICO\n");
        return 2;
    }
    const int size = atoi(argv[2]);
    GError* error = NULL;
    GdkPixbuf* picture = gdk_pixbuf_new_from_file_at_size(argv[1], size, size, &error);
    if (picture == NULL) {
        fprintf(stderr, "%s: %s\n", argv[1], error->message);
        return 1;
    }
    if (!gdk_pixbuf_save(picture, argv[3], "png", &error, NULL) ||
        !gdk_pixbuf_save(picture, argv[4], "ico", &error, NULL)) {
        fprintf(stderr, "%s\n", error->message);
        return 1;
    }
    g_object_unref(picture);
    return 0;
}
