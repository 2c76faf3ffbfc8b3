#pragma once

#include <gtkmm/builder.h>
#include <gtkmm/widget.h>
#include <stdexcept>
#include <string>

namespace zoobrix {

// A widget of a window's layout by its id. A missing id, or one of another type, is a fault in the
// layout: it throws std::out_of_range naming the id.
template <class T = Gtk::Widget> T& uiWidget(const Glib::RefPtr<Gtk::Builder>& builder, const char* id)
{
    if (auto* widget = builder->get_widget<T>(id)) {
        return *widget;
    }
    throw std::out_of_range(std::string("the layout has no control ") + id);
}

} // namespace zoobrix
