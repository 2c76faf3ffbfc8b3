#pragma once

#include "themes/bitmap.h"

#include <gdkmm/paintable.h>
#include <gtkmm/widget.h>
#include <utility>

namespace zoobrix {

// A picture as GDK shows it (its pixels copied); nothing for an empty picture.
Glib::RefPtr<Gdk::Paintable> pictureTexture(const Bitmap& picture);

// The top left corner of a widget in the coordinates of another; (0, 0) when they share no window.
std::pair<int, int> originIn(Gtk::Widget& widget, Gtk::Widget& other);

} // namespace zoobrix
