/*
 * Turns bitmaps into GDK textures and measures where one widget lies within another.
 */
#include "themes/widgetpictures.h"

#include <bit>
#include <cmath>
#include <gdkmm/memorytexture.h>
#include <glibmm/bytes.h>
#include <graphene.h>

namespace zoobrix {

static_assert(std::endian::native == std::endian::little, "pixels are handed to GDK as bytes B, G, R, A");

Glib::RefPtr<Gdk::Paintable> pictureTexture(const Bitmap& picture)
{
    if (picture.isEmpty()) {
        return {};
    }
    const auto pixels = picture.pixels();
    auto bytes = Glib::Bytes::create(pixels.data(), pixels.size_bytes());
    // The last argument is the stride: rows follow each other without padding, so a picture 10
    // pixels wide has rows of 40 bytes.
    return Gdk::MemoryTexture::create(picture.width(), picture.height(),
                                      Gdk::MemoryTexture::Format::B8G8R8A8_PREMULTIPLIED, bytes,
                                      static_cast<gsize>(picture.width()) * 4);
}

std::pair<int, int> originIn(Gtk::Widget& widget, Gtk::Widget& other)
{
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(widget.gobj(), other.gobj(), &bounds)) {
        return {0, 0};
    }
    // Bounds are fractional; lround goes to the nearest whole pixel, so -0.6 becomes -1 where a
    // plain cast would give 0.
    return {static_cast<int>(std::lround(graphene_rect_get_x(&bounds))),
            static_cast<int>(std::lround(graphene_rect_get_y(&bounds)))};
}

} // namespace zoobrix
