/*
 * Keeps the browser frame placed on the overlay page and turns mouse actions on its border into
 * resizing. FrameGeometry holds size and position; setFrameSize() and fillBrowserPage() change
 * them there and queue a new allocation, in which placeFrame() passes on the page's current size
 * and hands the resulting rectangle to the overlay. Dragging, clicks and the cursor shape all
 * depend on edgesAt(), which works in page coordinates, so the controllers sit on the page and not
 * on the frame widget.
 */
#include "browser/browserframepart.h"

#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"

#include <algorithm>
#include <cmath>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/gesturedrag.h>

namespace zoobrix {

BrowserFramePart::BrowserFramePart(const Glib::RefPtr<Gtk::Builder>& builder)
    : m_page(uiWidget<Gtk::Overlay>(builder, "BrowserPage")),
      m_frameWidget(uiWidget(builder, "JvSizeablePanel1"))
{
    // The false connects the handler ahead of the overlay's default one, which would otherwise
    // choose the position itself.
    m_page.signal_get_child_position().connect(sigc::mem_fun(*this, &BrowserFramePart::placeFrame), false);
    installDragging();
}

void BrowserFramePart::setFrameSize(std::optional<int> width, std::optional<int> height)
{
    const FrameRect& frame = m_frame.frame();
    m_frame.resize(width.value_or(frame.width), height.value_or(frame.height));
    m_page.queue_allocate();
}

void BrowserFramePart::fillBrowserPage()
{
    m_frame.fillPage();
    m_page.queue_allocate();
}

// Which edges of the frame a point on the browser page lies on (within the frame's border).
BrowserFramePart::Edges BrowserFramePart::edgesAt(double x, double y) const
{
    Edges edges;
    const FrameRect& frame = m_frame.frame();
    const double border = FrameGeometry::borderWidth;
    // Right and bottom limits are exclusive: a frame at left 10 with width 100 covers 10 to 109,
    // and its right border is 105 to 109.
    if (x < frame.left || y < frame.top || x >= frame.left + frame.width || y >= frame.top + frame.height) {
        return edges;
    }
    edges.left = x < frame.left + border;
    edges.right = x >= frame.left + frame.width - border;
    edges.top = y < frame.top + border;
    edges.bottom = y >= frame.top + frame.height - border;
    return edges;
}

const char* BrowserFramePart::cursorFor(const Edges& edges)
{
    // Corners come before sides, as a corner sets two edges at once. Callers pass at least one
    // edge: the last return takes whatever is left for top or bottom.
    if ((edges.left && edges.top) || (edges.right && edges.bottom)) {
        return "nwse-resize";
    }
    if ((edges.right && edges.top) || (edges.left && edges.bottom)) {
        return "nesw-resize";
    }
    if (edges.left || edges.right) {
        return "ew-resize";
    }
    return "ns-resize";
}

void BrowserFramePart::pagePressed(int count, double x, double y)
{
    if (!edgesAt(x, y).any()) {
        return;
    }
    // The presses of a double click arrive with count 1 and then 2, so signalClicked() has already
    // been emitted once when the frame fills the page. A third press in a row does nothing.
    if (count == 2) {
        fillBrowserPage();
    } else if (count == 1) {
        m_clicked.emit();
    }
}

bool BrowserFramePart::placeFrame(Gtk::Widget* child, Gdk::Rectangle& allocation)
{
    if (child != &m_frameWidget) {
        // Returning false leaves any other child to the overlay's own placing.
        return false;
    }
    const FrameSize pageSize{m_page.get_width(), m_page.get_height()};
    // Only a real change is passed on, because pageResized() ends in resize(), which takes the
    // frame gap anew even for an unchanged size.
    if (pageSize != m_frame.page()) {
        m_frame.pageResized(pageSize);
    }
    const FrameRect& rect = m_frame.frame();
    allocation = Gdk::Rectangle(rect.left, rect.top, std::max(rect.width, 0), std::max(rect.height, 0));
    return true;
}

void BrowserFramePart::installDragging()
{
    // Dragging an edge of the frame resizes it; the frame stays centred, so the size changes by twice the
    // distance dragged and the dragged edge follows the mouse.
    auto drag = Gtk::GestureDrag::create();
    Gtk::GestureDrag* const gesture = drag.get(); // the gesture owns this handler: no reference to itself
    drag->signal_drag_begin().connect([this, gesture](double x, double y) {
        m_dragEdges = edgesAt(x, y);
        // The offsets of a drag count from its starting point, so each update starts from this
        // saved size; adding them to the current size would count earlier movement again.
        m_dragStart = m_frame.frame();
        gesture->set_state(m_dragEdges.any() ? Gtk::EventSequenceState::CLAIMED
                                             : Gtk::EventSequenceState::DENIED);
    });
    drag->signal_drag_update().connect([this](double dx, double dy) {
        if (!m_dragEdges.any()) {
            return;
        }
        guarded("dragging the browser frame", [&] {
            const int moveX = static_cast<int>(std::lround(dx));
            const int moveY = static_cast<int>(std::lround(dy));
            int width = m_dragStart.width;
            int height = m_dragStart.height;
            // Pulling the right edge 10 pixels to the right makes a frame of 400 into 420, and
            // centring moves each side by 10. For the left edge the sign turns, as moving left
            // gives a negative offset.
            width += m_dragEdges.right ? 2 * moveX : m_dragEdges.left ? -2 * moveX : 0;
            height += m_dragEdges.bottom ? 2 * moveY : m_dragEdges.top ? -2 * moveY : 0;
            setFrameSize(width, height);
        });
    });
    m_page.add_controller(drag);

    // A double click on the frame gives it the whole page.
    auto clicks = Gtk::GestureClick::create();
    clicks->signal_pressed().connect([this](int count, double x, double y) {
        guarded("a click on the browser frame", [&] { pagePressed(count, x, y); });
    });
    m_page.add_controller(clicks);

    // The border shows which way it can be dragged.
    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_motion().connect([this](double x, double y) {
        const Edges edges = edgesAt(x, y);
        m_frameWidget.set_cursor(edges.any() ? cursorFor(edges) : "default");
    });
    m_page.add_controller(motion);
}

} // namespace zoobrix
