#pragma once

#include "browser/framegeometry.h"

#include <gdkmm/rectangle.h>
#include <gtkmm/builder.h>
#include <gtkmm/overlay.h>
#include <optional>
#include <sigc++/sigc++.h>

namespace zoobrix {

// The resizable browser frame (JvSizeablePanel1) on the browser page: a favourite or a pop-up gives it a
// size, the parent drags its 5-pixel border (the frame stays centred) or double-clicks it to give it the
// whole page.
class BrowserFramePart
{
public:
    explicit BrowserFramePart(const Glib::RefPtr<Gtk::Builder>& builder);
    BrowserFramePart(const BrowserFramePart&) = delete;
    BrowserFramePart& operator=(const BrowserFramePart&) = delete;

    // A side not given keeps its size.
    void setFrameSize(std::optional<int> width, std::optional<int> height);
    void fillBrowserPage();
    // Every finished page: the frame keeps its size from now on.
    void stopFollowingPage() { m_frame.stopFollowingPage(); }

    const FrameGeometry& frameGeometry() const { return m_frame; }

    // A press on the browser page, as the mouse gives it (public so that tests press as the parent does):
    // a double click on the frame's border gives the frame the whole page, a single one is a click on the
    // frame.
    void pagePressed(int count, double x, double y);

    // A single click on the frame's border (the favourite editor offers to save the frame's size).
    sigc::signal<void()>& signalClicked() { return m_clicked; }

private:
    struct Edges
    {
        bool left = false;
        bool right = false;
        bool top = false;
        bool bottom = false;

        bool any() const { return left || right || top || bottom; }
    };

    Edges edgesAt(double x, double y) const;
    static const char* cursorFor(const Edges& edges);
    bool placeFrame(Gtk::Widget* child, Gdk::Rectangle& allocation);
    void installDragging();

    Gtk::Overlay& m_page;
    Gtk::Widget& m_frameWidget;
    FrameGeometry m_frame;
    Edges m_dragEdges;
    FrameRect m_dragStart;
    sigc::signal<void()> m_clicked;
};

} // namespace zoobrix
