#include "quickmenu/popperplacement.h"

#include <algorithm>

namespace zoobrix {

PopperPlacement::Point PopperPlacement::keptWithin(Point corner, Size area) const
{
    // An area smaller than the panel puts it at 0.
    return {std::max(0, std::min(corner.x, area.width - m_panel.width)),
            std::max(0, std::min(corner.y, area.height - m_panel.height))};
}

PopperPlacement::Point PopperPlacement::placeForShow(Size area)
{
    if (!m_position) {
        m_position = Point{(area.width - m_panel.width) / 2, (area.height - m_panel.height) / 2};
    }
    // The window may have changed its size since.
    m_position = keptWithin(*m_position, area);
    return *m_position;
}

PopperPlacement::Point PopperPlacement::dragTo(Point mouseInArea, Size area)
{
    m_position = keptWithin({mouseInArea.x - m_press.x, mouseInArea.y - m_press.y}, area);
    return *m_position;
}

} // namespace zoobrix
