#pragma once

#include <gtkmm/widget.h>
#include <vector>

namespace zoobrix {

// The favourites area: a widget that places its children at fixed pixel positions and shows only what
// falls inside it. It asks for no height of its own, so 200 places one under the other never stretch the
// column; moving every child by the same amount (scrolling) is a single new layout.
class FavouriteArea : public Gtk::Widget
{
public:
    FavouriteArea();
    ~FavouriteArea() override;

    FavouriteArea(const FavouriteArea&) = delete;
    FavouriteArea& operator=(const FavouriteArea&) = delete;

    // Adds a child at its home position; the area does not own it, the caller keeps it alive as long as
    // the area.
    void put(Gtk::Widget& child, int x, int y);
    // Every child is shown this many pixels below its home position (negative: above).
    void setOffset(int offset);
    int offset() const { return m_offset; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    struct Child
    {
        Gtk::Widget* widget;
        int x;
        int y;
    };
    std::vector<Child> m_children;
    int m_offset = 0;
};

} // namespace zoobrix
