#pragma once

#include <optional>

namespace zoobrix {

// Where the quick menu stands inside the main window: centred the first time it is shown, afterwards where
// the parent last dragged it; dragged by its background, it follows the mouse and stays within the window.
class PopperPlacement
{
public:
    struct Point
    {
        int x = 0;
        int y = 0;
        bool operator==(const Point&) const = default;
    };
    struct Size
    {
        int width = 0;
        int height = 0;
    };

    explicit PopperPlacement(Size panel) : m_panel(panel) {}

    // Its top-left corner when it is shown over an area of this size.
    Point placeForShow(Size area);
    // The press on the background, inside the panel.
    void beginDrag(Point pressInPanel) { m_press = pressInPanel; }
    // The mouse, inside the area, moved with the button held: the top-left corner is the mouse minus the
    // press point, not less than 0 and not more than the area minus the panel, in each direction.
    Point dragTo(Point mouseInArea, Size area);

    std::optional<Point> position() const { return m_position; }

private:
    Point keptWithin(Point corner, Size area) const;

    Size m_panel;
    Point m_press;
    std::optional<Point> m_position;
};

} // namespace zoobrix
