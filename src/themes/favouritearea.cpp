/*
 * Lays out children at their home positions plus one common vertical offset. put() records a
 * child, setOffset() asks for a new layout, and size_allocate_vfunc() then places each visible
 * child. The area requests no size and clips what sticks out, so its space comes from expanding.
 */
#include "themes/favouritearea.h"

#include <gtkmm/popover.h>

namespace zoobrix {

FavouriteArea::FavouriteArea() : Glib::ObjectBase("ZoobrixFavouriteArea")
{
    set_overflow(Gtk::Overflow::HIDDEN);
    set_hexpand(true);
    set_vexpand(true);
}

FavouriteArea::~FavouriteArea()
{
    // GTK wants children detached before their parent goes, so they must still be alive here.
    for (const Child& child : m_children) {
        child.widget->unparent();
    }
}

void FavouriteArea::put(Gtk::Widget& child, int x, int y)
{
    child.set_parent(*this);
    m_children.push_back({&child, x, y});
}

void FavouriteArea::setOffset(int offset)
{
    if (offset != m_offset) {
        m_offset = offset;
        // A new allocation is enough, since the offset changes no measured size.
        queue_allocate();
    }
}

Gtk::SizeRequestMode FavouriteArea::get_request_mode_vfunc() const
{
    return Gtk::SizeRequestMode::CONSTANT_SIZE;
}

void FavouriteArea::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                  int& naturalBaseline) const
{
    minimum = 0;
    natural = 0;
    // A baseline of -1 means there is none.
    minimumBaseline = -1;
    naturalBaseline = -1;
}

void FavouriteArea::size_allocate_vfunc(int, int, int)
{
    // A window shown beside the area (the hint window) is placed again with it.
    for (Gtk::Widget* child = get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        if (auto* popover = dynamic_cast<Gtk::Popover*>(child)) {
            popover->present();
        }
    }
    for (const Child& child : m_children) {
        if (!child.widget->get_visible()) {
            continue;
        }
        int minimum = 0;
        int width = 0;
        int height = 0;
        int ignored = 0;
        // The natural width is found first, because the height is measured for that width.
        child.widget->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, width, ignored, ignored);
        child.widget->measure(Gtk::Orientation::VERTICAL, width, minimum, height, ignored, ignored);
        // A child at home position 80 with an offset of -30 lands at 50.
        child.widget->size_allocate(Gtk::Allocation(child.x, child.y + m_offset, width, height), -1);
    }
}

} // namespace zoobrix
