/*
 * Computes the frame's rectangle; page changes and fillPage() both end in resize(), which alone
 * limits, centres and records the gap.
 */
#include "browser/framegeometry.h"

#include <algorithm>

namespace zoobrix {

FrameGeometry::FrameGeometry(FrameSize page) : m_page(page), m_frame{0, 0, page.width, page.height} {}

int FrameGeometry::halfRoundedToEven(int space)
{
    // Rounds down for negative space too: -3 gives -2, which is even and stays, while 7 gives 3
    // and then 4.
    const int floorHalf = space >= 0 ? space / 2 : -((-space + 1) / 2);
    if (space % 2 == 0 || floorHalf % 2 == 0) {
        return floorHalf;
    }
    return floorHalf + 1;
}

const FrameRect& FrameGeometry::resize(int width, int height)
{
    int w = width;
    int h = height;
    if (w < m_page.width || h < m_page.height) {
        m_followsPage = false;
    }
    // The minimum wins over the page: on a page 50 wide the frame is 80 wide and its left becomes
    // -15.
    w = std::max(std::min(w, m_page.width), minWidth);
    h = std::max(std::min(h, m_page.height), minHeight);
    // Must come before the new top is set, as the gap is measured from the old one.
    m_frameGap = m_page.height - m_frame.top - h;
    m_frame.width = w;
    m_frame.height = h;
    m_frame.top = halfRoundedToEven(m_page.height - h);
    m_frame.left = halfRoundedToEven(m_page.width - w);
    return m_frame;
}

const FrameRect& FrameGeometry::pageResized(FrameSize page)
{
    m_page = page;
    if (m_followsPage) {
        return resize(page.width, page.height);
    }
    int h = m_frame.height;
    if (m_frameGap != 0) {
        if (page.height < m_frame.height) {
            h = page.height - 1;
        }
    } else {
        h = page.height;
    }
    return resize(m_frame.width, h);
}

const FrameRect& FrameGeometry::fillPage()
{
    return resize(m_page.width, m_page.height);
}

} // namespace zoobrix
